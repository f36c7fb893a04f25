#include "call/CallHistoryDBHelper.h"

#include <sqlite3.h>

#include <filesystem>

#include "platform/core/Log.h"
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

} // namespace

CallHistoryDBHelper& CallHistoryDBHelper::sharedCallHistoryDBHelper() {
    static CallHistoryDBHelper* const helper = new CallHistoryDBHelper();
    return *helper;
}

CallHistoryDBHelper::CallHistoryDBHelper() { createTable(); }

std::filesystem::path CallHistoryDBHelper::filePath() const {
    return AppPaths::current().documents() / (kTable + ".sqlite");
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
    // Writes are handed to the system without waiting for the disk: every
    // operation opens and closes the file, and waiting costs several disk
    // flushes per insert. The rollback journal still guards against the app
    // itself stopping half-way; only a system crash right after a call can
    // lose that call's record.
    execSql("PRAGMA synchronous = OFF");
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
    closeDB();
}

bool CallHistoryDBHelper::insertRecordIntoTableWith(const CallHistoryModel& model) {
    std::lock_guard lock(mutex_);
    if (!openDB()) return false;
    bool stored = false;
    {
        Statement insert;
        prepareOnTable(db, insert, kInsertSql);
        if (insert) {
            sqlite3_stmt* s = insert.get();
            // Parameter 1 (RecordID) stays NULL: the database gives the id.
            bool bound = (model.CallNoName ? bindText(s, 2, *model.CallNoName) : sqlite3_bind_null(s, 2) == SQLITE_OK) &&
                         bindText(s, 3, model.CallNo) &&
                         sqlite3_bind_double(s, 4, static_cast<double>(model.Minute)) == SQLITE_OK &&
                         bindText(s, 5, model.CallTime) && sqlite3_bind_int64(s, 6, model.Type) == SQLITE_OK;
            stored = bound && sqlite3_step(s) == SQLITE_DONE;
        }
    }
    closeDB();
    return stored;
}

Failure CallHistoryDBHelper::lastFailure(const char* doing) const {
    return Failure{std::string("call records: cannot ") + doing + ": " + (db ? sqlite3_errmsg(db) : "no database")};
}

Result<std::vector<CallHistoryModel>> CallHistoryDBHelper::readAllRecords() {
    std::lock_guard lock(mutex_);
    if (!openDB()) return Failure{"call records: cannot open " + filePath().filename().string()};
    Result<std::vector<CallHistoryModel>> records = readRecordsWithSqlStr(kSelectAllSql);
    closeDB();
    return records;
}

Result<std::vector<CallHistoryModel>> CallHistoryDBHelper::readRecordsWithSqlStr(const std::string& sql) {
    Statement query;
    prepareOnTable(db, query, sql);
    if (!query) return lastFailure("read the records");
    sqlite3_stmt* s = query.get();
    std::vector<CallHistoryModel> records;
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
    bool ran = false;
    {
        Statement remove;
        prepareOnTable(db, remove, kDeleteSql);
        ran = remove && sqlite3_bind_int64(remove.get(), 1, recordID) == SQLITE_OK &&
              sqlite3_step(remove.get()) == SQLITE_DONE;
    }
    closeDB();
    return ran;
}

} // namespace vk
