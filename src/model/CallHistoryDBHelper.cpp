#include "model/CallHistoryDBHelper.h"

#include <sqlite3.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/json/Mapping.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"

namespace vk {

namespace {

const std::string kTable = CallHistoryDBHelper::kTableName;

const std::string kCreateSql = "CREATE TABLE IF NOT EXISTS " + kTable +
                               " (RecordID INTEGER PRIMARY KEY AUTOINCREMENT, CallNoName TEXT, CallNo TEXT, "
                               "Minute REAL , CallTime TEXT, Type REAL)";

const std::string kInsertSql = "INSERT INTO '" + kTable +
                               "' ('RecordID', 'CallNoName', 'CallNo', 'Minute', 'CallTime', 'Type') "
                               "VALUES (?, ?, ?, ?, ?, ?)";

const std::string kCountSql = "SELECT count(*) FROM " + kTable;

const std::string kSelectAllSql =
    "SELECT RecordID, CallNoName, CallNo, Minute, CallTime, Type FROM " + kTable + " ORDER BY RecordID";

const std::string kDeleteSql = "DELETE FROM " + kTable + " WHERE RecordID = ?";

// Finalizes a statement when the operation leaves, on every path.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool prepare(sqlite3* db, const std::string& sql) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
        return statement_ != nullptr;
    }
    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Prepares the statement. When that fails, the table may have gone with a
// file deleted since the start: the table is made and the statement
// prepared once more. Making the table only then keeps it out of every
// operation's way.
void prepareOnTable(sqlite3* db, Statement& statement, const std::string& sql) {
    if (statement.prepare(db, sql)) return;
    if (sqlite3_exec(db, kCreateSql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) statement.prepare(db, sql);
}

bool bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Whether a result code says another connection holds the file.
bool busy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace

CallHistoryDBHelper& CallHistoryDBHelper::sharedCallHistoryDBHelper() {
    static CallHistoryDBHelper* const helper = new CallHistoryDBHelper();
    return *helper;
}

CallHistoryDBHelper::CallHistoryDBHelper() { createTable(); }

std::filesystem::path CallHistoryDBHelper::filePath() const {
    return AppPaths::current().documents() / (kTable + ".sqlite");
}

std::filesystem::path CallHistoryDBHelper::pendingFilePath() const {
    return AppPaths::current().documents() / (kTable + ".pending");
}

bool CallHistoryDBHelper::openDB() {
    const std::filesystem::path file = filePath();
    // The file is made (or kept) owner-only before the database opens it;
    // its journal takes the same mode. When that fails the database itself
    // says whether the file can be used.
    if (std::error_code why; !makePrivateFile(file, &why))
        log::warning("call records: cannot keep the database to its owner: " + why.message());
    const std::string path = file.string();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        closeDB();
        return false;
    }
    // Another program holding the file is waited for a while; on the main
    // thread only briefly, so that the screen never stalls.
    sqlite3_busy_timeout(db, RunLoop::main().isMainThread() ? kMainThreadWaitMs : kBackgroundWaitMs);
    // Writes are handed to the system without waiting for the disk: every
    // operation opens and closes the file, and waiting costs several disk
    // flushes per insert. The rollback journal still guards against the app
    // itself stopping half-way; only a system crash right after a call can
    // lose that call's record.
    execSql("PRAGMA synchronous = OFF");
    // Every operation reads the file once, front to back: a small page cache
    // serves it as well as a large one, without holding megabytes while a
    // long history is read.
    execSql("PRAGMA cache_size = -256");
    return true;
}

void CallHistoryDBHelper::closeDB() {
    // Every statement is finalized before this, so the close always succeeds.
    sqlite3_close(db);
    db = nullptr;
}

bool CallHistoryDBHelper::execSql(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool CallHistoryDBHelper::ensureTable() { return execSql(kCreateSql.c_str()); }

void CallHistoryDBHelper::createTable() {
    std::lock_guard lock(mutex_);
    if (!openDB()) {
        log::warning("call records: cannot open the database");
        return;
    }
    if (!ensureTable()) log::warning("call records: cannot create the table");
    // Records an earlier run could not write yet.
    if (!writePending()) scheduleRetry();
    closeDB();
}

int CallHistoryDBHelper::insertOpen(const CallHistoryModel& model) {
    Statement insert;
    prepareOnTable(db, insert, kInsertSql);
    if (!insert) return sqlite3_extended_errcode(db);
    sqlite3_stmt* s = insert.get();
    // Parameter 1 (RecordID) stays NULL: the database gives the id.
    const bool bound = (model.CallNoName ? bindText(s, 2, *model.CallNoName) : sqlite3_bind_null(s, 2) == SQLITE_OK) &&
                       bindText(s, 3, model.CallNo) &&
                       sqlite3_bind_double(s, 4, static_cast<double>(model.Minute)) == SQLITE_OK &&
                       bindText(s, 5, model.CallTime) && sqlite3_bind_int64(s, 6, model.Type) == SQLITE_OK;
    if (!bound) return SQLITE_MISUSE;
    return sqlite3_step(s);
}

bool CallHistoryDBHelper::insertRecordIntoTableWith(const CallHistoryModel& model) {
    std::lock_guard lock(mutex_);
    if (!openDB()) return false;
    // Records kept earlier go first: the ids keep the order of the calls.
    int step = SQLITE_BUSY;
    if (writePending()) step = insertOpen(model);
    closeDB();
    if (step == SQLITE_DONE) {
        ++changes_;
        return true;
    }
    if (busy(step)) {
        keep(model);
        scheduleRetry();
    }
    return false;
}

Failure CallHistoryDBHelper::lastFailure(const char* doing) const {
    return Failure{std::string("call records: cannot ") + doing + ": " + (db ? sqlite3_errmsg(db) : "no database")};
}

Result<std::vector<CallHistoryModel>> CallHistoryDBHelper::readAllRecords() {
    std::lock_guard lock(mutex_);
    if (!openDB()) return Failure{"call records: cannot open " + filePath().filename().string()};
    writePending();
    Result<std::vector<CallHistoryModel>> records = readRecordsWithSqlStr(kSelectAllSql);
    closeDB();
    return records;
}

Result<CallHistoryDBHelper::Records> CallHistoryDBHelper::readAllRecordsShared() {
    std::lock_guard lock(mutex_);
    if (!std::filesystem::exists(pendingFilePath())) {
        if (Records held = shared_.lock(); held && sharedStamp_ == stamp()) return held;
    }
    if (!openDB()) return Failure{"call records: cannot open " + filePath().filename().string()};
    writePending();
    Result<std::vector<CallHistoryModel>> read = readRecordsWithSqlStr(kSelectAllSql);
    closeDB();
    if (!read) return read.error();
    Records records = std::make_shared<const std::vector<CallHistoryModel>>(std::move(read).value());
    shared_ = records;
    sharedStamp_ = stamp();
    return records;
}

std::string CallHistoryDBHelper::stamp() const {
    const std::filesystem::path file = filePath();
    std::string onDisk = fileStamp(file);
    if (onDisk.empty()) return {};
    return file.string() + "|" + onDisk + "|" + std::to_string(changes_);
}

Result<std::vector<CallHistoryModel>> CallHistoryDBHelper::readRecordsWithSqlStr(const std::string& sql) {
    std::vector<CallHistoryModel> records;
    {
        // Room for every row at once: a list grown row by row holds up to
        // twice what it needs while it grows.
        Statement count;
        prepareOnTable(db, count, kCountSql);
        if (count && sqlite3_step(count.get()) == SQLITE_ROW)
            records.reserve(static_cast<std::size_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(count.get(), 0))));
    }
    Statement query;
    prepareOnTable(db, query, sql);
    if (!query) return lastFailure("read the records");
    sqlite3_stmt* s = query.get();
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) {
        CallHistoryModel& record = records.emplace_back();
        record.recordID = sqlite3_column_int64(s, 0);
        record.CallNoName = columnText(s, 1);
        record.CallNo = columnText(s, 2);
        // REAL columns: SQLite truncates toward zero and holds values beyond
        // the 64-bit range at its ends.
        record.Minute = sqlite3_column_int64(s, 3);
        record.CallTime = columnText(s, 4);
        record.Type = sqlite3_column_int64(s, 5);
    }
    // A file cut short or damaged midway fails here, after some rows.
    if (step != SQLITE_DONE) return lastFailure("read the records");
    return records;
}

bool CallHistoryDBHelper::delRecordAtTableWith(std::int64_t recordID) {
    std::lock_guard lock(mutex_);
    if (!openDB()) return false;
    writePending();
    bool ran = false;
    {
        Statement remove;
        prepareOnTable(db, remove, kDeleteSql);
        ran = remove && sqlite3_bind_int64(remove.get(), 1, recordID) == SQLITE_OK &&
              sqlite3_step(remove.get()) == SQLITE_DONE;
    }
    closeDB();
    if (ran) ++changes_;
    return ran;
}

bool CallHistoryDBHelper::writePending() {
    const std::filesystem::path pending = pendingFilePath();
    std::error_code code;
    if (!std::filesystem::exists(pending, code)) return true;
    const std::optional<std::string> text = readFile(pending);
    auto value = text ? json::parseText(*text) : std::nullopt;
    auto kept = value ? json::decodeList<CallHistoryModel>(*value) : std::nullopt;
    if (!kept) {
        // Never written by this app as it is: kept for inspection, out of the way.
        auto aside = moveAside(pending);
        log::error("call records: the kept records cannot be read" +
                   (aside ? "; moved to " + aside.value().filename().string() : std::string()));
        return true;
    }
    bool written = execSql("BEGIN IMMEDIATE");
    for (std::size_t i = 0; written && i < kept->size(); ++i) written = insertOpen((*kept)[i]) == SQLITE_DONE;
    written = written && execSql("COMMIT");
    if (!written) {
        execSql("ROLLBACK");
        return false;
    }
    std::filesystem::remove(pending, code);
    ++changes_;
    log::info("call records: wrote " + std::to_string(kept->size()) + " kept records");
    return true;
}

void CallHistoryDBHelper::keep(const CallHistoryModel& model) {
    const std::filesystem::path pending = pendingFilePath();
    std::vector<CallHistoryModel> kept;
    if (std::optional<std::string> text = readFile(pending)) {
        if (auto value = json::parseText(*text)) kept = json::decodeList<CallHistoryModel>(*value).value_or(kept);
    }
    kept.push_back(model);
    kept.back().recordID = 0;
    std::error_code why;
    if (!writeFileAtomically(pending, json::dumpText(json::encodeList(kept)), &why)) {
        log::error("call records: the database is busy and the record cannot be kept: " + why.message());
        return;
    }
    log::warning("call records: the database is busy; " + std::to_string(kept.size()) +
                 " records kept to be written later");
}

void CallHistoryDBHelper::scheduleRetry() {
    // The retry timer lives on the main run loop; the retry itself runs on
    // the global queue, where waiting for the file stalls nothing.
    Queue::main().async([this] {
        if (retry_ && retry_->isValid()) return;
        retry_ = Timer::scheduled(
            kRetrySeconds, false, [this](Timer&) { Queue::global().async([this] { retryPending(); }); },
            Timer::Modes::Common);
    });
}

void CallHistoryDBHelper::retryPending() {
    std::lock_guard lock(mutex_);
    std::error_code code;
    if (!std::filesystem::exists(pendingFilePath(), code)) return;
    bool written = false;
    if (openDB()) {
        written = writePending();
        closeDB();
    }
    if (!written) scheduleRetry();
}

} // namespace vk
