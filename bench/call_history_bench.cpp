// The call-record database with 1,000 records: what placing a call and then
// showing the dial screen costs, one insert plus a full read, each opening
// and closing the file (target: under 5 ms together).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "call/CallHistoryDBHelper.h"
#include "platform/storage/AppPaths.h"

namespace {

using namespace vk;

constexpr int kRecords = 1000;

CallHistoryModel record(int i) {
    CallHistoryModel model;
    model.CallNoName = i % 3 == 0 ? std::optional<std::string>() : std::optional<std::string>("张三" + std::to_string(i));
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
    static Records instance;
    return instance;
}

void BM_InsertAndReadAllOfAThousandRecords(benchmark::State& state) {
    records();
    auto& db = CallHistoryDBHelper::sharedCallHistoryDBHelper();
    for (auto _ : state) {
        if (!db.insertRecordIntoTableWith(record(kRecords))) state.SkipWithError("insert failed");
        auto all = db.readAllRecords();
        if (!all || all.value().size() != kRecords + 1) {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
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

} // namespace
