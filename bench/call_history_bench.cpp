// The call-record database with 1,000 records: what placing a call and then
// showing the dial screen costs, one insert plus a full read, each opening
// and closing the file (target: under 5 ms together). And one insert and one
// full read at 1,000 and 10,000 records beside the same work done with
// SQLite directly (target: each at most 1.3 times the direct figure).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sqlite3.h>

#include "model/CallHistoryDBHelper.h"
#include "platform/core/Memory.h"
#include "platform/storage/AppPaths.h"

namespace {

using namespace vk;

// As the app does at start: freed memory is kept for the next read.
const bool memoryKept = (keepFreedMemoryForReuse(), true);

constexpr int kRecords = 1000;

CallHistoryModel record(int i) {
    CallHistoryModel model;
    // Every third record, starting with i = 0, has no name, so both bound and null names get
    // stored.
    model.CallNoName = i % 3 == 0 ? std::optional<std::string>() : std::optional<std::string>("张三" + std::to_string(i));
    // For example i = 5 gives "13810000005"; the number stays eleven digits while i is below
    // 89,990,000.
    model.CallNo = "138" + std::to_string(10000000 + i);
    model.CallTime = "2015-06-01 10:20:30";
    return model;
}

class Records {
public:
    Records() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velkor-calls-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        // The temporary folder is installed as the app's paths before the shared helper writes
        // anything.
        AppPaths::install(folder_);
        auto& db = CallHistoryDBHelper::sharedCallHistoryDBHelper();
        for (int i = 0; i < kRecords; ++i)
            if (!db.insertRecordIntoTableWith(record(i))) std::abort();
    }
    ~Records() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

Records& records() {
    // Built once on first use and shared by the two thousand-record benchmarks.
    static Records instance;
    return instance;
}

void BM_InsertAndReadAllOfAThousandRecords(benchmark::State& state) {
    records();
    auto& db = CallHistoryDBHelper::sharedCallHistoryDBHelper();
    for (auto _ : state) {
        // record(kRecords) gives the new row a number that differs from the existing 1,000.
        if (!db.insertRecordIntoTableWith(record(kRecords))) state.SkipWithError("insert failed");
        auto all = db.readAllRecords();
        // Expects exactly 1,001 rows; a row left over from an earlier iteration would fail this
        // check.
        if (!all || all.value().size() != kRecords + 1) {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        // Deleting, by id and outside the timing, the last record the read returned keeps the
        // table at 1,000 rows for the next iteration.
        db.delRecordAtTableWith(all.value().back().recordID);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertAndReadAllOfAThousandRecords)->Unit(benchmark::kMillisecond);

void BM_ReadAllOfAThousandRecords(benchmark::State& state) {
    records();
    auto& db = CallHistoryDBHelper::sharedCallHistoryDBHelper();
    for (auto _ : state) {
        auto all = db.readAllRecords();
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_ReadAllOfAThousandRecords)->Unit(benchmark::kMillisecond);

// A database of `count` records through the helper, in a folder of its
// own, and a copy of the file for the direct work.
class Sized {
public:
    // Each benchmark run builds its own folder and installs it again, so the helper writes into a
    // fresh file of exactly count rows.
    explicit Sized(int count) {
        std::string pattern = (std::filesystem::temp_directory_path() / "velkor-calls-ratio-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        AppPaths::install(folder_);
        auto& db = CallHistoryDBHelper::sharedCallHistoryDBHelper();
        for (int i = 0; i < count; ++i)
            if (!db.insertRecordIntoTableWith(record(i))) std::abort();
        direct_ = folder_ / "direct.sqlite";
        // The copy starts with the same rows as the helper's file, so the direct and helper
        // figures measure the same table.
        std::filesystem::copy_file(db.filePath(), direct_);
    }
    ~Sized() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string direct() const { return direct_.string(); }
    // The shared helper's file, which the insert benchmark cleans up directly.
    std::string helpers() const { return CallHistoryDBHelper::sharedCallHistoryDBHelper().filePath().string(); }

private:
    std::filesystem::path folder_;
    std::filesystem::path direct_;
};

// The same steps as the helper's, without it: open, the same durability,
// one statement, close.
sqlite3* openDirect(const std::string& path) {
    sqlite3* db = nullptr;
    // Opened read-write without create, so a missing file aborts instead of yielding an empty
    // database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    return db;
}

void insertDirect(const std::string& path, const CallHistoryModel& model) {
    sqlite3* db = openDirect(path);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO CallHistory (CallNoName, CallNo, Minute, CallTime, Type) VALUES (?, ?, ?, ?, ?)",
                       -1, &s, nullptr);
    // A missing name is stored as SQL NULL; explicit lengths mean no terminator scan is needed.
    if (model.CallNoName) sqlite3_bind_text(s, 1, model.CallNoName->data(), int(model.CallNoName->size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(s, 1);
    sqlite3_bind_text(s, 2, model.CallNo.data(), int(model.CallNo.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(s, 3, double(model.Minute));
    sqlite3_bind_text(s, 4, model.CallTime.data(), int(model.CallTime.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 5, model.Type);
    // A failed insert aborts, since every later size check would be off.
    if (sqlite3_step(s) != SQLITE_DONE) std::abort();
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// Takes the newest record away again, so that the table keeps its size.
void deleteNewest(const std::string& path) {
    sqlite3* db = openDirect(path);
    // Removes the row with the highest RecordID; it runs on both files, so helper and direct runs
    // pay the same untimed cleanup.
    sqlite3_exec(db, "DELETE FROM CallHistory WHERE RecordID = (SELECT MAX(RecordID) FROM CallHistory)", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
}

std::string textAt(sqlite3_stmt* s, int column) {
    // The text pointer is fetched before the byte count, the order SQLite needs for the count to
    // match that text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    // A NULL column gives an empty string; the explicit length keeps any embedded zero bytes.
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(s, column))) : std::string();
}

std::vector<CallHistoryModel> readDirect(const std::string& path) {
    sqlite3* db = openDirect(path);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT RecordID, CallNoName, CallNo, Minute, CallTime, Type FROM CallHistory ORDER BY RecordID",
                       -1, &s, nullptr);
    std::vector<CallHistoryModel> records;
    while (sqlite3_step(s) == SQLITE_ROW) {
        CallHistoryModel& r = records.emplace_back();
        r.recordID = sqlite3_column_int64(s, 0);
        // A NULL name comes back as an empty string held in the optional, not as an empty
        // optional.
        r.CallNoName = textAt(s, 1);
        r.CallNo = textAt(s, 2);
        // The REAL column is read through the integer accessor.
        r.Minute = sqlite3_column_int64(s, 3);
        r.CallTime = textAt(s, 4);
        r.Type = sqlite3_column_int64(s, 5);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return records;
}

void BM_InsertOneRecord(benchmark::State& state) {
    // The table is built outside the loop, so only the insert below is timed.
    Sized book(static_cast<int>(state.range(0)));
    auto& db = CallHistoryDBHelper::sharedCallHistoryDBHelper();
    for (auto _ : state) {
        if (!db.insertRecordIntoTableWith(record(1))) state.SkipWithError("insert failed");
        state.PauseTiming();
        // The cleanup runs on the helper's own file, so each timed insert meets a table of
        // range(0) rows.
        deleteNewest(book.helpers());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertOneRecord)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_InsertOneRecordDirectly(benchmark::State& state) {
    Sized book(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each call opens, inserts and closes, mirroring what the helper does per record.
        insertDirect(book.direct(), record(1));
        state.PauseTiming();
        deleteNewest(book.direct());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertOneRecordDirectly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ReadAllRecords(benchmark::State& state) {
    Sized book(static_cast<int>(state.range(0)));
    auto& db = CallHistoryDBHelper::sharedCallHistoryDBHelper();
    for (auto _ : state) {
        auto all = db.readAllRecords();
        // A wrong row count marks the run as failed without stopping it.
        if (!all || all.value().size() != std::size_t(state.range(0))) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_ReadAllRecords)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ReadAllRecordsDirectly(benchmark::State& state) {
    Sized book(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto all = readDirect(book.direct());
        // The same check as the helper run, so a faster direct read cannot come from reading fewer
        // rows.
        if (all.size() != std::size_t(state.range(0))) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_ReadAllRecordsDirectly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
