/*
 * Tests the call records screen against a fake service and the shared call history database. It
 * checks the rows listed, what a tap calls, that a swipe deletion follows what the database really
 * did, and how an unreadable database file is shown. Each test seeds records through the database
 * helper, then opens the screen in a fresh window and waits for its load off the main thread.
 * Storage effects are checked by reading every record back through the helper, independently of
 * the table.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "call/CallRecordCell.h"
#include "call/CallRecordViewController.h"
#include "calling/CallWaysSheetView.h"
#include "model/CallHistoryDBHelper.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/ServiceTest.h"

using namespace vk;

namespace {

CallHistoryModel historyRecord(std::string name, std::string number, std::string time) {
    CallHistoryModel model;
    model.CallNoName = std::move(name);
    model.CallNo = std::move(number);
    model.CallTime = std::move(time);
    return model;
}

class CallRecordListTest : public vk::test::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Canned success answers for the call request and for the banner's ad list, so screens
        // that ask for them get a reply.
        service.reply("Call", nlohmann::json{{"result", 1}, {"tip", ""}});
        service.reply("PicAdvertList", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", nlohmann::json::array()}});
    }
    void TearDown() override {
        // A test that stops while holding the exclusive lock would leave the file locked for later
        // tests; closing the connection here releases it.
        if (lock) sqlite3_close(lock);
        window.reset();
        screen.reset();
        ServiceTest::TearDown();
    }

    void seed() {
        auto& db = CallHistoryDBHelper::sharedCallHistoryDBHelper();
        ASSERT_TRUE(db.insertRecordIntoTableWith(historyRecord("张三", "13800138000", "2026-12-01 09:00:00")));
        ASSERT_TRUE(db.insertRecordIntoTableWith(historyRecord("中国移动客服", "10086", "2026-12-02 09:00:00")));
        ASSERT_TRUE(db.insertRecordIntoTableWith(historyRecord("陌生人", "15912345678", "2026-12-03 09:00:00")));
    }

    void open() {
        screen = std::make_shared<CallRecordViewController>();
        window = View::make<Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Runs the screen's first turn before polling for the finished load.
        advance(0);
        // The records are read off the main thread.
        ASSERT_TRUE(runUntil([&] { return screen->isLoaded(); }));
    }

    std::vector<std::string> shownNumbers() {
        std::vector<std::string> numbers;
        auto& table = *screen->tableView();
        table.layoutIfNeeded();
        for (int row = 0; row < table.numberOfRows(0); ++row) {
            // A row without a built cell reads "<no cell>", so the list length still equals the
            // row count.
            auto cell = std::dynamic_pointer_cast<CallRecordCell>(table.cellForRow({0, row}));
            numbers.push_back(cell ? cell->phoneNumberLabel()->text() : "<no cell>");
        }
        return numbers;
    }

    // Another program holds the database's write lock.
    void lockDatabase() {
        const auto path = CallHistoryDBHelper::sharedCallHistoryDBHelper().filePath();
        ASSERT_EQ(sqlite3_open(path.c_str(), &lock), SQLITE_OK);
        // An exclusive transaction on a second connection keeps the screen's delete from getting
        // the write lock for as long as it stays open.
        ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void unlockDatabase() {
        sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(lock);
        lock = nullptr;
    }

    static std::size_t storedCount() {
        // A failed read counts as zero records.
        return CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecords().valueOr(std::vector<CallHistoryModel>{}).size();
    }

    std::shared_ptr<CallRecordViewController> screen;
    std::shared_ptr<Window> window;
    sqlite3* lock = nullptr;
};

TEST_F(CallRecordListTest, RowsShowNameNumberAndTimeOldestFirst) {
    seed();
    open();
    // Rows come in the seeded order, which is also oldest first.
    EXPECT_EQ(shownNumbers(), (std::vector<std::string>{"13800138000", "10086", "15912345678"}));
    screen->tableView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<CallRecordCell>(screen->tableView()->cellForRow({0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel()->text(), "中国移动客服");
    EXPECT_EQ(cell->dateLabel()->text(), "2026-12-02 09:00:00");
    EXPECT_EQ(cell->frame().height, 70);
    // The date label's expected x is 150, written as the 320-point width less 10 and less 160.
    EXPECT_EQ(cell->dateLabel()->frame().x, 320 - 10 - 160);
    // The failure label exists only when reading failed.
    EXPECT_EQ(screen->unreadableLabel(), nullptr);
    ASSERT_FALSE(ui.snapshot("call_records").empty());
}

TEST_F(CallRecordListTest, TappingARecordCallsItAgainWithItsName) {
    seed();
    open();
    ASSERT_TRUE(ui.tap("10086"));
    auto calls = waitForRequests("Call");
    ASSERT_EQ(calls.size(), 1u);
    // The tapped row's number goes out as PhoneNo, and its stored name becomes the screen's
    // phoneName and appears on screen.
    EXPECT_EQ(calls[0].value("PhoneNo"), "10086");
    EXPECT_EQ(screen->phoneName(), "中国移动客服");
    EXPECT_NE(ui.find("中国移动客服"), nullptr);
    // The new record is stored but the list shows it only when opened again.
    EXPECT_EQ(storedCount(), 4u);
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 3);
}

TEST_F(CallRecordListTest, SwipeDeletesOnlyWhatTheDatabaseDeleted) {
    seed();
    open();
    auto& table = *screen->tableView();
    table.layoutIfNeeded();

    // Locked by another program: the row stays and the screen says so.
    lockDatabase();
    // Row 1 is swiped while the other connection holds the lock, so the delete fails, the failure
    // message shows and all three rows stay.
    ASSERT_TRUE(ui.swipeLeft(table.cellForRow({0, 1}).get()));
    ASSERT_TRUE(ui.tap("删除"));
    EXPECT_NE(ui.find("删除失败"), nullptr);
    EXPECT_EQ(shownNumbers(), (std::vector<std::string>{"13800138000", "10086", "15912345678"}));
    unlockDatabase();
    EXPECT_EQ(storedCount(), 3u);  // the file was not harmed
    advance(3);

    // Unlocked: the row and the record go.
    table.layoutIfNeeded();
    ASSERT_TRUE(ui.swipeLeft(table.cellForRow({0, 1}).get()));
    ASSERT_TRUE(ui.tap("删除"));
    advance(1);
    // Only the middle row went, and the count read back confirms the database lost exactly that
    // record.
    EXPECT_EQ(shownNumbers(), (std::vector<std::string>{"13800138000", "15912345678"}));
    EXPECT_EQ(storedCount(), 2u);

    // The row now at the deleted one's place calls its own record.
    ASSERT_TRUE(ui.tap("15912345678"));
    auto calls = waitForRequests("Call");
    EXPECT_EQ(calls.back().value("PhoneNo"), "15912345678");
}

TEST_F(CallRecordListTest, AnUnreadableDatabaseSaysSoAndTheFileStays) {
    seed();
    // The file cannot be opened: its place is taken by a folder.
    const auto path = CallHistoryDBHelper::sharedCallHistoryDBHelper().filePath();
    const auto aside = path.string() + ".aside";
    // With a folder at the file's path the helper cannot open it. The real file is moved aside and
    // put back afterwards, so the final count shows the records survived.
    std::filesystem::rename(path, aside);
    std::filesystem::create_directory(path);
    open();
    ASSERT_NE(screen->unreadableLabel(), nullptr);
    EXPECT_NE(ui.find("通话记录读取失败"), nullptr);
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 0);
    std::filesystem::remove(path);
    std::filesystem::rename(aside, path);
    EXPECT_EQ(storedCount(), 3u);
}

TEST_F(CallRecordListTest, TheCallWaySheetsChoicesForTheTappedRecord) {
    seed();
    open();
    logIn(sampleUser());
    ASSERT_TRUE(ui.tap("10086"));
    waitForRequests("Call");
    // A sheet made only to be passed to buttonClicked; each choice applies to the record tapped
    // just before.
    auto sheet = CallWaysSheetView::create();
    // Ordinary call: the phone's dialler gets the number; no record.
    screen->buttonClicked(*sheet, CallWaysSheetView::OrdinaryCall);
    ASSERT_FALSE(Application::shared().openedExternalURLs().empty());
    // The ordinary call hands "tel:" plus the number to the system. The count stays at 4, the one
    // extra record coming from the tap.
    EXPECT_EQ(Application::shared().openedExternalURLs().back(), "tel:10086");
    EXPECT_EQ(storedCount(), 4u);
    screen->buttonClicked(*sheet, CallWaysSheetView::Cancel);
    EXPECT_EQ(storedCount(), 4u);
    // Only the free call stores a record and sends a second Call request.
    screen->buttonClicked(*sheet, CallWaysSheetView::FreeCall);
    EXPECT_EQ(storedCount(), 5u);
    EXPECT_EQ(waitForRequests("Call", 2).size(), 2u);
}

} // namespace
