/*
 * Tests CallHistoryDBHelper, the shared object that stores call records in an SQLite file under
 * Documents in the test data root. The tests cover the table a fresh file gets, id and order
 * rules, round trips of quoted text, integer reads of REAL columns, and descriptors between
 * operations. They also cover file modes, failure on files that cannot be opened, are damaged or
 * belong to another program, and the pending file that keeps calls placed while another connection
 * holds the database. RawDatabase opens a second connection of its own to plant rows or inspect
 * the file. Every test reaches the helper through the singleton accessor db().
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "model/CallHistoryDBHelper.h"
#include "model/CallHistoryModel.h"
#include "platform/core/Queue.h"
#include "platform/json/Mapping.h"
#include "platform/storage/FileIO.h"
#include "support/TestEnvironment.h"

using namespace vk;

namespace {

// Only the name, number and time are set; recordID, Minute and Type keep their defaults, which the
// insertion test reads back as 0.
CallHistoryModel record(std::optional<std::string> name, std::string number, std::string time) {
    CallHistoryModel model;
    model.CallNoName = std::move(name);
    model.CallNo = std::move(number);
    model.CallTime = std::move(time);
    return model;
}

// A second, independent connection to the database file for checks and for
// rows the app itself never writes.
class RawDatabase {
public:
    // A failed open is recorded with EXPECT, so the test goes on. sqlite3_open creates a missing
    // file, and the foreign-table case relies on that.
    explicit RawDatabase(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.string().c_str(), &db_), SQLITE_OK);
    }
    ~RawDatabase() { sqlite3_close(db_); }
    // The text may hold several statements, such as "BEGIN; INSERT ...". SQLite's error message is
    // attached to the failure and then released with sqlite3_free, as SQLite requires.
    void exec(const std::string& sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
    }
    // Returns column 0 of each row as text. SQL NULL becomes "<null>" so that it stays distinct
    // from empty text, which the NULL-name check depends on.
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        // Stepping ends at SQLITE_DONE or at any error, so an error gives back only the rows read
        // before it.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            values.push_back(text ? text : "<null>");
        }
        sqlite3_finalize(statement);
        return values;
    }

private:
    sqlite3* db_ = nullptr;
};

// Descriptors of this process that are open on the file.
int openDescriptorsOn(const std::filesystem::path& file) {
    // This relies on Linux /proc, where each fd entry is a symlink to the opened path. Matching is
    // by filename substring, so a "-journal" file beside the database counts too. If the directory
    // cannot be listed, the count is 0.
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
        std::error_code code;
        // Entries that disappear between listing and reading leave code set and are skipped.
        auto target = std::filesystem::read_symlink(entry.path(), code);
        if (!code && target.string().find(file.filename().string()) != std::string::npos) ++count;
    }
    return count;
}

} // namespace

// db() returns the process-wide helper, and file() is the path where the helper is expected to
// keep its database.
class CallHistoryDBHelperTest : public vk::test::TestEnvironment {
protected:
    CallHistoryDBHelper& db() { return CallHistoryDBHelper::sharedCallHistoryDBHelper(); }
    std::filesystem::path file() { return dataRoot / "Documents" / "CallHistory.sqlite"; }
    // A failed read is recorded as a non-fatal failure and gives an empty list, so the size checks
    // that follow fail as well.
    std::vector<CallHistoryModel> readAll() {
        auto records = db().readAllRecords();
        EXPECT_TRUE(records.ok()) << (records.ok() ? "" : records.error().message);
        return records.valueOr({});
    }
};

// Reading a missing file creates both the file and the table. The schema is compared word for
// word, including the space before a comma and REAL as the type of Minute and Type.
TEST_F(CallHistoryDBHelperTest, AFreshFileHoldsTheTableExactlyAndReadsAsAnEmptyList) {
    EXPECT_EQ(db().filePath(), file());
    auto records = db().readAllRecords();
    ASSERT_TRUE(records.ok());
    EXPECT_TRUE(records.value().empty());
    ASSERT_TRUE(std::filesystem::exists(file()));

    RawDatabase raw(file());
    EXPECT_EQ(raw.column("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'CallHistory'"),
              std::vector<std::string>{"CREATE TABLE CallHistory (RecordID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "CallNoName TEXT, CallNo TEXT, Minute REAL , CallTime TEXT, Type REAL)"});
}

TEST_F(CallHistoryDBHelperTest, RecordsReadBackInInsertionOrderWithTheIdsTheDatabaseGave) {
    CallHistoryModel first = record("张三", "13800138000", "2015-06-02 10:00:00");
    first.recordID = 77;  // not read: the database gives the id
    ASSERT_TRUE(db().insertRecordIntoTableWith(first));
    // An older call time written later still comes after it.
    ASSERT_TRUE(db().insertRecordIntoTableWith(record("中国移动客服", "10086", "2014-01-01 00:00:00")));
    ASSERT_TRUE(db().insertRecordIntoTableWith(record(std::nullopt, "01012345678", "2015-06-01 09:30:15")));

    // The order follows RecordID, not CallTime: the call with the oldest time, inserted second,
    // stays second.
    auto records = readAll();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].recordID, 1);
    EXPECT_EQ(records[0].CallNoName, "张三");
    EXPECT_EQ(records[0].CallNo, "13800138000");
    EXPECT_EQ(records[0].CallTime, "2015-06-02 10:00:00");
    EXPECT_EQ(records[0].Minute, 0);
    EXPECT_EQ(records[0].Type, 0);
    EXPECT_EQ(records[1].recordID, 2);
    EXPECT_EQ(records[1].CallNo, "10086");
    EXPECT_EQ(records[2].recordID, 3);
    // Stored as NULL, read as an empty text.
    EXPECT_EQ(records[2].CallNoName, std::optional<std::string>(""));
    EXPECT_EQ(RawDatabase(file()).column("SELECT CallNoName FROM CallHistory WHERE RecordID = 3"),
              std::vector<std::string>{"<null>"});
}

// Ids come from AUTOINCREMENT. Inserts get 1, 2 and 3; 3 is deleted, and the next insert gets 4,
// not 3; then 1 is deleted, leaving 2 and 4. Deleting ids 99 and -1, which do not exist, still
// answers true.
TEST_F(CallHistoryDBHelperTest, IdsAreNeverGivenTwiceAndDeletingAnUnknownIdChangesNothing) {
    for (const char* number : {"1", "2", "3"}) ASSERT_TRUE(db().insertRecordIntoTableWith(record("x", number, "t")));
    EXPECT_TRUE(db().delRecordAtTableWith(3));
    ASSERT_TRUE(db().insertRecordIntoTableWith(record("x", "4", "t")));
    EXPECT_TRUE(db().delRecordAtTableWith(1));
    EXPECT_TRUE(db().delRecordAtTableWith(99));
    EXPECT_TRUE(db().delRecordAtTableWith(-1));

    auto records = readAll();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].recordID, 2);
    EXPECT_EQ(records[0].CallNo, "2");
    EXPECT_EQ(records[1].recordID, 4);
    EXPECT_EQ(records[1].CallNo, "4");
}

// Quotes and statement keywords come back unchanged, and sqlite_master still lists the table
// exactly once, so no part of the values ran as SQL.
TEST_F(CallHistoryDBHelperTest, QuotesAndStatementTextAreStoredAsText) {
    const std::string hostile = "O'Brien \"的\" '; DROP TABLE CallHistory; --";
    const std::string number = "1'); DELETE FROM CallHistory; --";
    ASSERT_TRUE(db().insertRecordIntoTableWith(record("before", "1", "t")));
    ASSERT_TRUE(db().insertRecordIntoTableWith(record(hostile, number, "2015-01-01 00:00:00' OR '1'='1")));

    auto records = readAll();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].CallNoName, "before");
    EXPECT_EQ(records[1].CallNoName, hostile);
    EXPECT_EQ(records[1].CallNo, number);
    EXPECT_EQ(records[1].CallTime, "2015-01-01 00:00:00' OR '1'='1");
    EXPECT_EQ(RawDatabase(file()).column("SELECT count(*) FROM sqlite_master WHERE name = 'CallHistory'"),
              std::vector<std::string>{"1"});
}

TEST_F(CallHistoryDBHelperTest, RealColumnsReadTruncatedAndIdsAndTypesKeepSixtyFourBits) {
    // The first read creates the file and table, so the raw connection has a table to insert into.
    ASSERT_TRUE(db().readAllRecords());
    {
        // The block closes the raw connection before the helper reads.
        RawDatabase raw(file());
        raw.exec("INSERT INTO CallHistory VALUES (5000000000, 'a', '1', 2.9, 't', 3.7)");
        raw.exec("INSERT INTO CallHistory VALUES (5000000001, NULL, NULL, -2.9, NULL, NULL)");
    }
    CallHistoryModel wide = record("b", "2", "t");
    wide.Type = 1099511627776;  // 2^40
    wide.Minute = 7;
    ASSERT_TRUE(db().insertRecordIntoTableWith(wide));

    // REAL values are truncated toward zero: 2.9 reads as 2, -2.9 as -2 and 3.7 as 3. NULL texts
    // read as "" and a NULL Type reads as 0. After the planted id 5000000001, the helper's insert
    // gets 5000000002, and Type 2^40 comes back whole, so ids and types are read as 64-bit values.
    auto records = readAll();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].recordID, 5000000000);
    EXPECT_EQ(records[0].Minute, 2);
    EXPECT_EQ(records[0].Type, 3);
    EXPECT_EQ(records[1].Minute, -2);
    EXPECT_EQ(records[1].CallNo, "");
    EXPECT_EQ(records[1].CallTime, "");
    EXPECT_EQ(records[1].Type, 0);
    EXPECT_EQ(records[2].recordID, 5000000002);
    EXPECT_EQ(records[2].Type, 1099511627776);
    EXPECT_EQ(records[2].Minute, 7);
}

// After 50 inserts, and again after a delete, no descriptor, not even a journal, is open on the
// file, so each operation opens and closes its own connection.
TEST_F(CallHistoryDBHelperTest, NoConnectionStaysOpenBetweenOperations) {
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(db().insertRecordIntoTableWith(record("n", std::to_string(i), "t")));
    EXPECT_EQ(openDescriptorsOn(file()), 0);
    EXPECT_EQ(readAll().size(), 50u);
    EXPECT_TRUE(db().delRecordAtTableWith(10));
    EXPECT_EQ(openDescriptorsOn(file()), 0);
    // A file removed between operations is made again, table and all.
    std::filesystem::remove(file());
    EXPECT_TRUE(db().insertRecordIntoTableWith(record("n", "again", "t")));
    EXPECT_EQ(readAll().size(), 1u);
}

TEST_F(CallHistoryDBHelperTest, TheDatabaseItsJournalAndItsFolderAreTheOwnersOnly) {
    // A 022 mask would let new files be 0644, so 0600 and 0700 can only come from the helper
    // itself; the mask is restored at the end. modeOf answers 010000 when stat fails, a value
    // outside 07777 that can never equal an expected mode.
    const mode_t usual = ::umask(022);  // files 0644 and folders 0755 unless asked for less
    auto modeOf = [](const std::filesystem::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 07777) : 010000u;
    };
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"made afresh", [&] { std::filesystem::remove_all(dataRoot / "Documents"); }},
        {"left open by an earlier version",
         [&] {
             std::filesystem::permissions(dataRoot / "Documents", static_cast<std::filesystem::perms>(0755));
             std::filesystem::permissions(file(), static_cast<std::filesystem::perms>(0644));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_TRUE(db().insertRecordIntoTableWith(record("n", "10086", "t")));
        EXPECT_EQ(modeOf(file()), 0600u);
        if (std::string(c.name) == "made afresh") { EXPECT_EQ(modeOf(dataRoot / "Documents"), 0700u); }
        // A writer's journal takes the database's mode.
        RawDatabase raw(file());
        // An uncommitted write makes SQLite create the rollback journal next to the database, so
        // the journal's mode can be checked while it exists.
        raw.exec("BEGIN; INSERT INTO CallHistory (CallNo) VALUES ('10010')");
        const auto journal = std::filesystem::path(file().string() + "-journal");
        EXPECT_TRUE(std::filesystem::exists(journal));
        EXPECT_EQ(modeOf(journal), 0600u);
        raw.exec("ROLLBACK");
    }
    ::umask(usual);
}

TEST_F(CallHistoryDBHelperTest, AFileThatCannotBeOpenedAnswersNoAndNothing) {
    std::filesystem::remove(file());
    // A directory where the file should be makes every open fail. All three operations report
    // failure, and the read gives an error, not an empty list.
    std::filesystem::create_directories(file());  // a folder in the file's place
    EXPECT_FALSE(db().insertRecordIntoTableWith(record("x", "1", "t")));
    EXPECT_FALSE(db().delRecordAtTableWith(1));
    EXPECT_FALSE(db().readAllRecords().ok());
}

// The cases show the mapping rules. CallNoName may be missing or null. CallNo given as the number
// 10086 and Minute given as the string "2" are converted. A missing CallNo, a null CallTime or a
// missing recordID means no model. Every model that is made survives a round trip through JSON
// text unchanged.
TEST_F(CallHistoryDBHelperTest, ReplyRowsMakeModelsByTheMappingRules) {
    using json::Json;
    struct Case {
        const char* row;
        bool made;
    };
    const Case cases[] = {
        {R"({"recordID": 5, "CallNoName": "张三", "CallNo": "10086", "Minute": 2, "CallTime": "t", "Type": 0})", true},
        {R"({"recordID": 5, "CallNo": "10086", "Minute": 2, "CallTime": "t", "Type": 0})", true},
        {R"({"recordID": 5, "CallNoName": null, "CallNo": 10086, "Minute": "2", "CallTime": "t", "Type": 0})", true},
        {R"({"recordID": 5, "CallNoName": "a", "Minute": 2, "CallTime": "t", "Type": 0})", false},
        {R"({"recordID": 5, "CallNoName": "a", "CallNo": "1", "Minute": 2, "CallTime": null, "Type": 0})", false},
        {R"({"CallNoName": "a", "CallNo": "1", "Minute": 2, "CallTime": "t", "Type": 0})", false},
    };
    for (const auto& c : cases) {
        auto model = json::decode<CallHistoryModel>(Json::parse(c.row));
        EXPECT_EQ(model.has_value(), c.made) << c.row;
        if (!model) continue;
        EXPECT_EQ(model->recordID, 5) << c.row;
        EXPECT_EQ(model->CallNo, "10086") << c.row;
        EXPECT_EQ(model->Minute, 2) << c.row;
        // Written out and read back, the model is the same.
        EXPECT_EQ(json::fromJsonText<CallHistoryModel>(json::toJsonText(*model)), model) << c.row;
    }
    // cases[1] is the row without CallNoName. The JSON mapping keeps that key absent on
    // write-back, while the database reads a NULL name as "".
    auto unnamed = json::decode<CallHistoryModel>(Json::parse(cases[1].row));
    ASSERT_TRUE(unnamed);
    EXPECT_FALSE(unnamed->CallNoName.has_value());
    EXPECT_FALSE(json::encode(*unnamed).contains("CallNoName"));
}

// The three damage cases are non-database bytes, a truncated file and a same-named table with
// foreign columns. In each, the read must fail with a message, the insert must be refused, the
// file must stay byte for byte the same and no journal may be left. Afterwards a missing file
// still reads as an empty list.
TEST_F(CallHistoryDBHelperTest, ADamagedOrForeignFileCannotBeReadAndIsKeptAsItWas) {
    // A good file of a few pages to cut short.
    auto goodFile = [&] {
        for (int i = 0; i < 300; ++i)
            EXPECT_TRUE(db().insertRecordIntoTableWith(record("某人 " + std::to_string(i), "1380013800" + std::to_string(i),
                                                              "2026-12-14 10:00:00")));
        // 300 rows make a file larger than 8192 bytes, as asserted below, so halving it cuts
        // through the middle of its pages. A failed read gives "", which fails that size check.
        return readFile(file()).value_or("");
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const std::vector<Case> cases = {
        {"garbage", [&] { ASSERT_TRUE(writeFileAtomically(file(), std::string(9000, '\x5a') + "not a database")); }},
        {"cut short",
         [&] {
             std::string bytes = goodFile();
             ASSERT_GT(bytes.size(), 8192u);
             ASSERT_TRUE(writeFileAtomically(file(), bytes.substr(0, bytes.size() / 2)));
         }},
        {"another program's table of the same name",
         [&] {
             std::filesystem::remove(file());
             RawDatabase raw(file());
             raw.exec("CREATE TABLE CallHistory (id INTEGER PRIMARY KEY, payload BLOB)");
             raw.exec("INSERT INTO CallHistory VALUES (1, x'00ff')");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before each case, so "cut short" always builds its 300 rows on an
        // empty database.
        std::filesystem::remove(file());
        c.damage();
        // The snapshot is taken after the damage, so it is the damaged bytes that must survive.
        const auto before = readFile(file());
        ASSERT_TRUE(before);

        auto read = db().readAllRecords();
        ASSERT_FALSE(read.ok()) << "a damaged file must not read as an empty history";
        EXPECT_FALSE(read.error().message.empty());
        EXPECT_FALSE(db().insertRecordIntoTableWith(record("x", "10086", "t"))) << "nothing is written over it";
        EXPECT_FALSE(db().readAllRecords().ok());
        EXPECT_EQ(readFile(file()), before) << "the file is kept byte for byte";
        EXPECT_FALSE(std::filesystem::exists(file().string() + "-journal"));
    }

    // "No records" stays apart from "cannot read".
    std::filesystem::remove(file());
    auto empty = db().readAllRecords();
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().empty());
}

// An exclusive transaction on the other connection lasts longer than the helper waits, so both the
// read and the insert fail. The rollback discards the "locked" row. The refused record "2" is
// still there afterwards, because the next read writes it after "1".
TEST_F(CallHistoryDBHelperTest, AFileAnotherProgramLockedCannotBeReadUntilItLetsGo) {
    ASSERT_TRUE(db().insertRecordIntoTableWith(record("a", "1", "t")));
    {
        RawDatabase other(file());
        other.exec("BEGIN EXCLUSIVE");
        other.exec("INSERT INTO CallHistory (CallNo) VALUES ('locked')");
        EXPECT_FALSE(db().readAllRecords().ok());
        EXPECT_FALSE(db().insertRecordIntoTableWith(record("b", "2", "t"))) << "not stored yet";
        other.exec("ROLLBACK");
    }
    // The record that could not be written is, once the file is free.
    auto records = readAll();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].CallNo, "1");
    EXPECT_EQ(records[1].CallNo, "2");
}

// While another program holds the file, calls placed are kept beside it and
// written in the order they were placed once it lets go: by the retry that
// follows, or by the next operation, also of a later run. A short hold is
// waited out.
TEST_F(CallHistoryDBHelperTest, CallsPlacedWhileAnotherProgramHoldsTheFileAreWrittenLater) {
    // Three refused inserts leave the pending file beside the database. COMMIT keeps no new rows,
    // since the other connection inserted none.
    ASSERT_TRUE(db().insertRecordIntoTableWith(record("a", "100", "2026-01-01 09:00:00")));
    {
        RawDatabase other(file());
        other.exec("BEGIN EXCLUSIVE");
        for (const char* number : {"101", "102", "103"})
            EXPECT_FALSE(db().insertRecordIntoTableWith(record("张三", number, "2026-01-01 10:00:00")));
        EXPECT_TRUE(std::filesystem::exists(db().pendingFilePath()));
        other.exec("COMMIT");
    }
    // The retry writes them.
    for (int i = 0; i < 3; ++i) {
        advance(CallHistoryDBHelper::kRetrySeconds);
        Queue::global().waitIdle();
    }
    EXPECT_FALSE(std::filesystem::exists(db().pendingFilePath()));
    RawDatabase raw(file());
    EXPECT_EQ(raw.column("SELECT CallNo FROM CallHistory ORDER BY RecordID"),
              (std::vector<std::string>{"100", "101", "102", "103"}));
    EXPECT_EQ(raw.column("SELECT CallNoName FROM CallHistory WHERE CallNo = '102'"), std::vector<std::string>{"张三"});

    // Kept records of an earlier run (a file left beside the database) go
    // before the next call's.
    ASSERT_TRUE(writeFileAtomically(db().pendingFilePath(),
                                    R"([{"recordID":0,"CallNoName":"李四","CallNo":"104","Minute":0,)"
                                    R"("CallTime":"2026-01-01 11:00:00","Type":0}])"));
    ASSERT_TRUE(db().insertRecordIntoTableWith(record("王五", "105", "2026-01-01 12:00:00")));
    EXPECT_EQ(raw.column("SELECT CallNo FROM CallHistory ORDER BY RecordID"),
              (std::vector<std::string>{"100", "101", "102", "103", "104", "105"}));
    EXPECT_FALSE(std::filesystem::exists(db().pendingFilePath()));

    // A hold shorter than the wait is waited out: stored at once (away from
    // the main thread, which waits only briefly).
    RawDatabase holder(file());
    holder.exec("BEGIN EXCLUSIVE");
    bool stored = false;
    // stored is written on the caller thread and read only after join(), which orders that write
    // before the read.
    std::thread caller([&] { stored = db().insertRecordIntoTableWith(record("赵六", "106", "2026-01-01 13:00:00")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    holder.exec("COMMIT");
    caller.join();
    EXPECT_TRUE(stored);
    EXPECT_FALSE(std::filesystem::exists(db().pendingFilePath()));
}
