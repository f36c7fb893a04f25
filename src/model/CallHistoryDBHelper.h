#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/CallHistoryModel.h"
#include "platform/core/PathFwd.h"
#include "platform/core/Result.h"
#include "platform/core/TimerHandle.h"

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
//
// While another program holds the file (a backup, a second copy of the app)
// an operation waits for it a while: kMainThreadWait on the main thread,
// which must not stall, kBackgroundWait elsewhere. A record that still
// cannot be written is kept beside the database (CallHistory.pending) and
// written, in the order the calls were placed, by the next operation or by
// a retry every kRetrySeconds, also after the app was stopped: no call
// placed is lost.
class CallHistoryDBHelper {
public:
    static constexpr const char* kTableName = "CallHistory";
    static constexpr int kMainThreadWaitMs = 50;
    static constexpr int kBackgroundWaitMs = 2000;
    static constexpr double kRetrySeconds = 5;

    using Records = std::shared_ptr<const std::vector<CallHistoryModel>>;

    // The one helper of the process, made on first use (which creates the
    // file and the table, and writes records kept from an earlier run).
    static CallHistoryDBHelper& sharedCallHistoryDBHelper();

    // Stores the record; the database gives the id (the model's recordID is
    // not read) and an absent CallNoName is stored as NULL. True when the
    // row was stored; false when it could not be, and then, when the file
    // was only held by another program, the record is kept and written later.
    bool insertRecordIntoTableWith(const CallHistoryModel& model);

    // Every record, oldest first. A NULL text reads as "", a Minute of 2.9
    // as 2. An empty list only when there are no records; a failure (saying
    // why, for the log) when the file cannot be opened or read as the call
    // records: damaged, cut short, locked, or of another layout.
    Result<std::vector<CallHistoryModel>> readAllRecords();
    // The same as one list that every reader shares while the records stay
    // as they are: the screens of a phone with 100,000 records hold them
    // once.
    Result<Records> readAllRecordsShared();

    // Deletes the record with that id. True when the statement ran, also
    // when no row had the id; false when the file cannot be opened or the
    // statement fails.
    bool delRecordAtTableWith(std::int64_t recordID);

    // The database file's full path (follows AppPaths::current()).
    std::filesystem::path filePath() const;
    // Where records that could not be written yet are kept.
    std::filesystem::path pendingFilePath() const;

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
    // Inserts one record on the open connection; the step's result code.
    int insertOpen(const CallHistoryModel& model);
    // Writes the kept records on the open connection (mutex_ held); false
    // when some are still kept.
    bool writePending();
    // Keeps a record to write later (mutex_ held).
    void keep(const CallHistoryModel& model);
    // A retry of the kept records, kRetrySeconds from now.
    void scheduleRetry();
    void retryPending();
    // What the records are now: the file as it stands and this process's
    // own changes (mutex_ held).
    std::string stamp() const;

    std::mutex mutex_;
    sqlite3* db = nullptr;
    std::uint64_t changes_ = 0;
    std::weak_ptr<const std::vector<CallHistoryModel>> shared_;
    std::string sharedStamp_;
    TimerHandle retry_;  // main thread
};

} // namespace vk
