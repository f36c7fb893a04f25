#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "call/CallHistoryModel.h"
#include "platform/core/PathFwd.h"
#include "platform/core/Result.h"

struct sqlite3;

namespace vk {

// The call-record database: the SQLite file CallHistory.sqlite in the app's
// Documents folder with its one table CallHistory
//   (RecordID INTEGER PRIMARY KEY AUTOINCREMENT, CallNoName TEXT,
//    CallNo TEXT, Minute REAL, CallTime TEXT, Type REAL).
// Every operation opens the file (creating it and the table when missing),
// works with bound values, and closes it again before it returns; no
// connection or statement outlives an operation. Operations are serialised,
// so callers on any thread are safe. Failures are answers, never logged
// with the record's content. A file that is not such a database (damaged,
// cut short, another program's) is never dropped, rewritten or made again
// over: reads fail, writes fail, and the file stays as it was.
class CallHistoryDBHelper {
public:
    static constexpr const char* kTableName = "CallHistory";

    // The one helper of the process, made on first use (which creates the
    // file and the table).
    static CallHistoryDBHelper& sharedCallHistoryDBHelper();

    // Stores the record; the database gives the id (the model's recordID is
    // not read) and an absent CallNoName is stored as NULL. True when the
    // row was stored.
    bool insertRecordIntoTableWith(const CallHistoryModel& model);

    // Every record, oldest first. A NULL text reads as "", a Minute of 2.9
    // as 2. An empty list only when there are no records; a failure (saying
    // why, for the log) when the file cannot be opened or read as the call
    // records: damaged, cut short, locked, or of another layout.
    Result<std::vector<CallHistoryModel>> readAllRecords();

    // Deletes the record with that id. True when the statement ran, also
    // when no row had the id; false when the file cannot be opened or the
    // statement fails.
    bool delRecordAtTableWith(std::int64_t recordID);

    // The database file's full path (follows AppPaths::current()).
    std::filesystem::path filePath() const;

    CallHistoryDBHelper(const CallHistoryDBHelper&) = delete;
    CallHistoryDBHelper& operator=(const CallHistoryDBHelper&) = delete;

private:
    CallHistoryDBHelper();
    ~CallHistoryDBHelper() = default;

    // Opens the file into db (mutex_ held); closes it again on failure.
    bool openDB();
    void closeDB();
    // CREATE TABLE IF NOT EXISTS on the open connection.
    bool ensureTable();
    void createTable();
    // Runs one statement text without results on the open connection.
    bool execSql(const char* sql);
    Result<std::vector<CallHistoryModel>> readRecordsWithSqlStr(const std::string& sql);
    // The open connection's last error, for a failure.
    Failure lastFailure(const char* doing) const;

    std::mutex mutex_;
    sqlite3* db = nullptr;
};

} // namespace vk
