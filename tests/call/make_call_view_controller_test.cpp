/*
 * Tests the dial screen as the app wires it: first its layout for three screen heights, then the
 * screen inside a navigation controller in a key window. The tests cover how typing, pasting and
 * taps on matches place calls, and how the calling overlay, account refresh and call records
 * follow a call. They also cover when login screens are presented after launch or logout, how the
 * ad banner pays and opens pages, and how matching copes with very large lists. The fixture fills
 * the screen's needs and stubs the service; open builds the screen from those needs, so tests
 * change them before opening.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "call/CallKeyboardView.h"
#include "call/CallRecordCell.h"
#include "call/MakeCallViewController.h"
#include "calling/CallingView.h"
#include "contacts/AddressBookLoader.h"
#include "model/CallHistoryDBHelper.h"
#include "model/UserGlobal.h"
#include "platform/core/NotificationCenter.h"
#include "platform/device/AddressBookStore.h"
#include "platform/device/Pasteboard.h"
#include "platform/device/VCard.h"
#include "platform/render/Image.h"
#include "platform/storage/FileIO.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "screens/BaseWebViewController.h"
#include "service/ServiceNames.h"
#include "support/ServiceTest.h"
#include "widgets/ADScrollView.h"
#include "widgets/UserInfoMinuteView.h"
#include "wiring/ScreenRegistry.h"
#include "wiring/SessionScreens.h"
#include "wiring/UIViewHelper.h"

using namespace vk;

namespace {

// Compares every edge within 1e-6.
bool sameRect(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6 && std::abs(a.width - b.width) < 1e-6 &&
           std::abs(a.height - b.height) < 1e-6;
}

TEST(DialScreenLayoutTest, ThreeScreenHeights) {
    struct Case {
        double height;
        Rect banner, list, raisedList, lowPad, raisedPad;
    };
    // Worked for height 480: the content ends at 480 - 64 - 44 = 372. The raised list fills 0 to
    // 372, and the list under the 50-point header is 322 high. The 300-point pad rises to 372 -
    // 300 = 72 and rests 55 lower, at 127, and the banner ends 20 below the low pad's top, at 147.
    // The other heights shift by the same amounts.
    const Case cases[] = {
        {480, {0, 50, 320, 147}, {0, 50, 320, 322}, {0, 0, 320, 372}, {0, 127, 320, 300}, {0, 72, 320, 300}},
        {568, {0, 50, 320, 235}, {0, 50, 320, 410}, {0, 0, 320, 460}, {0, 215, 320, 300}, {0, 160, 320, 300}},
        {667, {0, 50, 320, 334}, {0, 50, 320, 509}, {0, 0, 320, 559}, {0, 314, 320, 300}, {0, 259, 320, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const auto layout = DialScreenLayout::forScreen({320, c.height});
        EXPECT_TRUE(sameRect(layout.header, {0, 0, 320, 50}));
        EXPECT_TRUE(sameRect(layout.banner, c.banner));
        EXPECT_TRUE(sameRect(layout.list, c.list));
        EXPECT_TRUE(sameRect(layout.raisedList, c.raisedList));
        EXPECT_TRUE(sameRect(layout.lowPad, c.lowPad));
        EXPECT_TRUE(sameRect(layout.raisedPad, c.raisedPad));
        // Low, the call button lies under the tab bar; raised, above it.
        const double contentBottom = c.height - 64 - 44;
        EXPECT_GT(c.lowPad.y + 40 + 207.5, contentBottom - 1);
        EXPECT_LE(c.raisedPad.y + 40 + 207.5 + 40, contentBottom);
    }
}

class DialScreenTest : public vk::test::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        service.reply("Call", nlohmann::json{{"result", 1}, {"tip", ""}});
        service.reply("CancelCall", nlohmann::json{{"result", 1}, {"tip", ""}});
        service.reply("AccountInfo", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(sampleUser())}}});
        service.reply("PicAdvertList", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", nlohmann::json::array()}});
        // Delivers two contacts at once, within the call, unless a test replaces the reader before
        // open.
        needs.readContacts = [](std::function<void(std::vector<DialContact>)> done) {
            done({{"李四", "13812345678"}, {"王五", "13900000000"}});
        };
        // Counts the screens built for this route, so tests can check that the contacts key opened
        // exactly one.
        ScreenRegistry::add(Route::RecordsAndContacts, [this]() -> std::shared_ptr<ViewController> {
            ++addressListsMade;
            auto screen = ViewController::make();
            screen->setTitle("records and contacts");
            return screen;
        });
        // Counts how often the screen reports that a drag hid the pad.
        needs.padHiddenByDrag = [this] { ++padHiddenByDrag; };
        Pasteboard::general().clear();
    }
    void TearDown() override {
        window.reset();
        navigation.reset();
        Pasteboard::general().clear();
        ServiceTest::TearDown();
    }

    void open() {
        navigation = std::make_shared<MakeCallNaviController>(needs);
        window = View::make<Window>();
        window->makeKeyAndVisible();  // as the app does: the window is key before it has a root
        window->setRootViewController(navigation);
        advance(0.5);
        // The dial screen is the navigation's top screen, found through a cast of its shared
        // pointer.
        screen = std::dynamic_pointer_cast<MakeCallViewController>(navigation->topViewController()->shared_from_this());
        ASSERT_NE(screen, nullptr);
    }

    // Presses the keys and lets the reading and matching (off the main
    // thread) end.
    void press(const std::string& keys) {
        for (char key : keys) {
            // '1' to '9' map to tags 0 to 8 and '0' to tag 10, as in the pad's grid. Any other
            // character would give a wrong tag.
            const int tag = key == '0' ? 10 : key - '1';
            ASSERT_TRUE(ui.tap(screen->keyboardView()->keyButton(tag).get())) << key;
        }
        // Waits out the pad's movement, then lets the background reading and matching finish.
        advance(MakeCallViewController::kPadSeconds);
        settle();
    }

    // The rows shown once the reading and matching off the main thread end.
    std::vector<std::string> shownRows() {
        settle();
        std::vector<std::string> rows;
        auto& table = *screen->tableView();
        table.layoutIfNeeded();
        for (int row = 0; row < table.numberOfRows(0); ++row) {
            auto cell = std::dynamic_pointer_cast<CallRecordCell>(table.cellForRow({0, row}));
            if (!cell) {
                // A row without a built cell keeps its place as "<off screen>".
                rows.push_back("<off screen>");
                continue;
            }
            // Contact rows have no date, so they end in a slash.
            rows.push_back(cell->nameLabel()->text() + "/" + cell->phoneNumberLabel()->text() + "/" +
                           cell->dateLabel()->text());
        }
        return rows;
    }

    CallingView* overlay() {
        // The first calling overlay among the window's subviews, or null while none is shown.
        for (const auto& view : window->subviews())
            if (auto* calling = dynamic_cast<CallingView*>(view.get())) return calling;
        return nullptr;
    }

    static void storeRecord(const std::string& name, const std::string& number, const std::string& time) {
        CallHistoryModel model;
        model.CallNoName = name;
        model.CallNo = number;
        model.CallTime = time;
        ASSERT_TRUE(CallHistoryDBHelper::sharedCallHistoryDBHelper().insertRecordIntoTableWith(model));
    }

    // What the app gives the dial screen; open() makes it with these.
    MakeCallViewController::Needs needs;
    std::shared_ptr<MakeCallNaviController> navigation;
    std::shared_ptr<Window> window;
    std::shared_ptr<MakeCallViewController> screen;
    int addressListsMade = 0;
    int padHiddenByDrag = 0;
};

TEST_F(DialScreenTest, LoggedOutTheLoginScreensShowWithoutABackItem) {
    open();
    advance(1);
    auto* presented = navigation->presentedViewController();
    auto login = presented ? std::dynamic_pointer_cast<LogInNaviViewController>(presented->shared_from_this()) : nullptr;
    // Opened with nobody logged in, the screen presents the login screens without a back item.
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->showBackItem());
}

// At launch the shell's first frame shows the dial screen alone: a visitor's
// login screens come on a turn after that frame, never before it.
TEST_F(DialScreenTest, AtLaunchAVisitorsLoginScreensWaitForTheFirstFrame) {
    Application::shared().expectFirstFrame();
    open();
    advance(1);
    EXPECT_EQ(navigation->presentedViewController(), nullptr) << "nothing comes before the first frame";
    Application::shared().didDrawFirstFrame();
    EXPECT_EQ(navigation->presentedViewController(), nullptr) << "nor within the frame's own turn";
    advance(1);
    auto* presented = navigation->presentedViewController();
    auto login = presented ? std::dynamic_pointer_cast<LogInNaviViewController>(presented->shared_from_this()) : nullptr;
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->showBackItem());
}

// At launch the dial screen reads the contacts and the call records for its
// matches only after the first frame, which never shows them: a record
// stored in between is among them, and typing finds both.
TEST_F(DialScreenTest, AtLaunchTheContactsAndRecordsAreReadAfterTheFirstFrame) {
    int reads = 0;
    // Counts each read so the test can tell whether contacts were read before or after the frame.
    needs.readContacts = [&](std::function<void(std::vector<DialContact>)> done) {
        ++reads;
        done({{"王五", "13900000000"}});
    };
    auto& db = CallHistoryDBHelper::sharedCallHistoryDBHelper();
    // Empties the stored records so only the one stored below can match.
    for (const auto& stored : db.readAllRecords().valueOr(std::vector<CallHistoryModel>{}))
        ASSERT_TRUE(db.delRecordAtTableWith(stored.recordID));
    logIn(sampleUser());
    Application::shared().expectFirstFrame();
    open();
    EXPECT_EQ(reads, 0) << "the contacts were read before the first frame";
    storeRecord("张三", "13900000001", "2026-12-01 09:00:00");
    Application::shared().didDrawFirstFrame();
    EXPECT_EQ(reads, 1);
    press("139");
    // The record stored between open and the frame is shown, so records were read after the frame;
    // it comes before the contact.
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"张三/13900000001/2026-12-01 09:00:00", "王五/13900000000/"}));
}

// Logged out while the dial screen is in use: the login screens come up as
// for a visitor (no back item), unless whoever logged out presents its own;
// a screen pushed over the dial screen brings them when it is left. A login
// returns to the dial pad.
TEST_F(DialScreenTest, ALogoutBringsTheLoginScreensAsForAVisitor) {
    enum class Way { LogoutPosted, ExpiredAfterACall, LogoutUnderAPushedScreen, LogoutThatPresentsItsOwn };
    struct Case {
        const char* name;
        Way way;
        bool backItem;  // of the login screens that show
    };
    const Case cases[] = {
        {"session expired on the account asked after a call", Way::ExpiredAfterACall, false},
        {"logout posted", Way::LogoutPosted, false},
        {"logout under a pushed screen", Way::LogoutUnderAPushedScreen, false},
        {"logout that presents its own login screens", Way::LogoutThatPresentsItsOwn, true},
    };
    auto shownLogin = [&]() -> std::shared_ptr<LogInNaviViewController> {
        auto* presented = navigation->presentedViewController();
        return presented ? std::dynamic_pointer_cast<LogInNaviViewController>(presented->shared_from_this()) : nullptr;
    };
    auto logOut = [] {
        UserGlobal::sharedUserGlobal().reset();
        NotificationCenter::defaultCenter().post(notification::logout);
    };
    ScreenRegistry::add(Route::PersonalCenter, [] {
        auto centre = ViewController::make();
        centre->setTitle("personal centre");
        return centre;
    });
    service.reply("Login", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(sampleUser())}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case logs in again and opens a fresh screen. The good AccountInfo reply is
        // restored because the expiry case replaces it.
        service.reply("AccountInfo", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(sampleUser())}}});
        logIn(sampleUser());
        const std::size_t accountInfosBefore = service.requestsFor("AccountInfo").size();
        open();
        waitForRequests("AccountInfo", accountInfosBefore + 1);  // answered as the account asked at load
        settle();
        ASSERT_EQ(shownLogin(), nullptr);
        press("10086");

        switch (c.way) {
        case Way::LogoutPosted:
            logOut();
            break;
        case Way::ExpiredAfterACall: {
            // From now on, account requests get a failure with a tip, which this case expects to
            // end the session.
            service.reply("AccountInfo", nlohmann::json{{"result", 4}, {"tip", "登录已失效"}});
            const std::size_t before = service.requestsFor("AccountInfo").size();
            ASSERT_TRUE(ui.tap("呼叫"));
            waitForRequests("Call");
            ASSERT_NE(overlay(), nullptr);
            ASSERT_TRUE(runUntil([&] { return overlay()->state() == CallingView::State::Waiting; }));
            ASSERT_TRUE(ui.tap("挂断"));
            // Waits out the overlay's closing animation, then the screen's delay before it asks
            // for the account again.
            advance(CallingView::kAnimationSeconds + 0.01);
            advance(MakeCallViewController::kAccountInfoDelay);
            waitForRequests("AccountInfo", before + 1);
            ASSERT_TRUE(runUntil([] { return SessionScreens::expiryAlert() != nullptr; }));
            settle();
            EXPECT_EQ(shownLogin(), nullptr) << "not before the alert is answered";
            ASSERT_TRUE(ui.tap("确定"));
            break;
        }
        case Way::LogoutUnderAPushedScreen:
            // Pushes the personal centre screen registered above, so the logout happens while it
            // is on top.
            screen->settingClicked();
            advance(1);
            ASSERT_EQ(navigation->topViewController()->title(), "personal centre");
            logOut();
            advance(1);
            EXPECT_EQ(shownLogin(), nullptr) << "not over the pushed screen";
            // Leaving the pushed screen is what brings the login screens.
            navigation->pop(true);
            break;
        case Way::LogoutThatPresentsItsOwn:
            logOut();
            // Here the one logging out presents login screens itself; those keep their back item,
            // which the case expects.
            UIViewHelper::showLoginViewControllerWithCompletion(nullptr);
            break;
        }
        // Settling around a second of test time lets the deferred presentations reach the screen.
        settle();
        advance(1);
        settle();
        EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin());
        auto login = shownLogin();
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->showBackItem(), c.backItem);
        if (c.way == Way::ExpiredAfterACall) {
            ASSERT_FALSE(ui.snapshot("dial_screen_session_expired_login").empty());
        }

        // Logging in again: the login screens go and the dial pad is back.
        auto form = login->logInViewController();
        const std::size_t loginsBefore = service.requestsFor("Login").size();
        // Fills and sends the form through taps and typing, as a user would.
        ASSERT_TRUE(ui.tap(&form->userTextField()));
        ASSERT_TRUE(ui.type("13912345678"));
        ASSERT_TRUE(ui.tap(&form->pwdTextField()));
        ASSERT_TRUE(ui.type("20261214"));
        ASSERT_TRUE(ui.tap(&form->logInButton()));
        waitForRequests("Login", loginsBefore + 1);
        // A successful login dismisses the login screens, leaving the dial screen on top with its
        // pad visible.
        ASSERT_TRUE(runUntil([&] { return navigation->presentedViewController() == nullptr; }));
        advance(1);
        EXPECT_TRUE(UserGlobal::sharedUserGlobal().getIsLogin());
        EXPECT_EQ(navigation->topViewController(), screen.get());
        EXPECT_TRUE(ui.isVisible(*screen->keyboardView()));
        EXPECT_EQ(shownLogin(), nullptr);
    }
    ScreenRegistry::reset();
}

TEST_F(DialScreenTest, TypingRaisesThePadAndShowsRecordsThenContacts) {
    logIn(sampleUser());
    storeRecord("张三", "13800138000", "2026-12-01 09:00:00");
    storeRecord("中国移动客服", "10086", "2026-12-02 09:00:00");
    storeRecord("张三", "13800138000", "2026-12-03 09:00:00");
    open();
    const auto layout = DialScreenLayout::forScreen({320, 568});
    // Before typing, the pad is low, the list is hidden, and the header shows.
    EXPECT_TRUE(sameRect(screen->keyboardView()->frame(), layout.lowPad));
    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_TRUE(sameRect(screen->userInfoView()->frame(), layout.header));
    // The header shows the logged-in user's remaining minutes.
    EXPECT_NE(ui.find("剩余话费: 100分钟"), nullptr);
    ASSERT_FALSE(ui.snapshot("dial_screen_empty").empty());

    ASSERT_TRUE(ui.tap(screen->keyboardView()->keyButton(0).get()));
    advance(0.1);
    EXPECT_TRUE(screen->keyboardView()->isAnimating());  // rising over 0.2 s
    advance(0.1);
    EXPECT_TRUE(sameRect(screen->keyboardView()->frame(), layout.raisedPad));
    EXPECT_TRUE(sameRect(screen->tableView()->frame(), layout.raisedList));
    EXPECT_FALSE(screen->tableView()->isHidden());
    EXPECT_TRUE(screen->userInfoView()->isHidden());
    // Together with the first key, "138" is typed. Both records with that number match, and so
    // does the contact whose number holds 138; the other contact does not.
    press("38");
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"张三/13800138000/2026-12-01 09:00:00",
                                                     "张三/13800138000/2026-12-03 09:00:00", "李四/13812345678/"}));
    ASSERT_FALSE(ui.snapshot("dial_screen_matches").empty());

    // Deleting the last digit lowers the pad and hides the list.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ui.tap(screen->keyboardView()->keyButton(11).get()));
    advance(0.3);
    EXPECT_TRUE(sameRect(screen->keyboardView()->frame(), layout.lowPad));
    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_FALSE(screen->userInfoView()->isHidden());

    // A paste behaves like typing.
    Pasteboard::general().setString("+86 100-86");
    // The +86 prefix, the space and the hyphen are dropped, leaving 10086, which matches only that
    // record.
    ASSERT_TRUE(ui.longPress(screen->keyboardView()->phoneNum().get(), 0.5));
    advance(0.3);
    EXPECT_FALSE(screen->tableView()->isHidden());
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"中国移动客服/10086/2026-12-02 09:00:00"}));
}

TEST_F(DialScreenTest, TheRoadOfOneCall) {
    logIn(sampleUser());
    storeRecord("中国移动客服", "10086", "2026-12-02 09:00:00");
    open();
    // Waits for the account request made at load, so the count taken next already includes it.
    waitForRequests("AccountInfo");
    const std::size_t accountInfosBefore = service.requestsFor("AccountInfo").size();
    press("13912345678");
    ASSERT_TRUE(ui.tap("呼叫"));
    auto calls = waitForRequests("Call");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("PhoneNo"), "13912345678");
    ASSERT_NE(overlay(), nullptr);
    // A number with neither a record nor a contact gets a fixed name in the overlay.
    EXPECT_EQ(overlay()->phoneName(), "陌生人");
    ASSERT_TRUE(runUntil([&] { return overlay()->state() == CallingView::State::Waiting; }));
    ASSERT_TRUE(ui.tap("挂断"));
    // Hanging up sends CancelCall.
    waitForRequests("CancelCall");
    advance(CallingView::kAnimationSeconds + 0.01);
    EXPECT_EQ(overlay(), nullptr);

    // AccountInfo 3 s after the overlay closed, not before.
    settle();
    EXPECT_EQ(service.requestsFor("AccountInfo").size(), accountInfosBefore);
    // At 2.9 s after closing no account request has gone out yet; 0.2 s more crosses the 3 s mark.
    advance(2.9);
    settle();
    EXPECT_EQ(service.requestsFor("AccountInfo").size(), accountInfosBefore);
    advance(0.2);
    EXPECT_EQ(waitForRequests("AccountInfo", accountInfosBefore + 1).size(), accountInfosBefore + 1);

    // The new record is the last; the list on screen changes at the next key.
    ASSERT_TRUE(ui.tap(screen->keyboardView()->keyButton(CallKeyboardView::kDeleteTag).get()));
    advance(MakeCallViewController::kPadSeconds);
    const auto rows = shownRows();
    ASSERT_FALSE(rows.empty());
    // Only the name and number are compared, since the time is the call's own.
    EXPECT_EQ(rows.back().substr(0, std::string("陌生人/13912345678/").size()), "陌生人/13912345678/");
}

// After a call, however the screen comes back (the overlay hung up, the
// app active again, the records and contacts screen left), the matches on
// screen are those of the typed number among the records read again, and a
// tap on any of them calls that row's number.
TEST_F(DialScreenTest, AfterACallTheMatchesShownAreTheOnesATapCalls) {
    enum class Back { HangUp, AppActive, RecordsScreenAndBack };
    struct Case {
        const char* name;
        Back back;
    };
    const Case cases[] = {
        {"hang up", Back::HangUp},
        {"app active again", Back::AppActive},
        {"records screen and back", Back::RecordsScreenAndBack},
    };
    logIn(sampleUser());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& db = CallHistoryDBHelper::sharedCallHistoryDBHelper();
        // Each case starts from a single stored record.
        for (const auto& stored : db.readAllRecords().valueOr(std::vector<CallHistoryModel>{}))
            ASSERT_TRUE(db.delRecordAtTableWith(stored.recordID));
        storeRecord("张三", "13800138000", "2026-12-01 09:00:00");
        open();
        press("138");
        ASSERT_EQ(shownRows(),
                  (std::vector<std::string>{"张三/13800138000/2026-12-01 09:00:00", "李四/13812345678/"}));
        const std::size_t callsBefore = service.requestsFor("Call").size();

        auto& table = *screen->tableView();
        // Row 1 is the contact, so its number is called and a record of that call is stored.
        ASSERT_TRUE(ui.tap(table.cellForRow({0, 1}).get()));
        auto calls = waitForRequests("Call", callsBefore + 1);
        EXPECT_EQ(calls.back().value("PhoneNo"), "13812345678");
        ASSERT_NE(overlay(), nullptr);
        switch (c.back) {
        case Back::HangUp:
            ASSERT_TRUE(runUntil([&] { return overlay()->state() == CallingView::State::Waiting; }));
            ASSERT_TRUE(ui.tap("挂断"));
            advance(CallingView::kAnimationSeconds + 0.01);
            break;
        case Back::AppActive:
            // Calling the overlay's background handler takes the overlay off the window within 0.1
            // s, as the later null check shows.
            overlay()->enterBackgroundNotification();
            advance(0.1);
            break;
        case Back::RecordsScreenAndBack:
            overlay()->enterBackgroundNotification();
            advance(0.1);
            // The contacts key pushes the counting screen registered in the fixture.
            ASSERT_TRUE(ui.tap("通讯录"));
            advance(1);
            ASSERT_EQ(addressListsMade, 1);
            // A call placed over there is a new record here too.
            storeRecord("赵六", "13866660000", "2026-12-09 09:00:00");
            navigation->pop(true);
            advance(1);
            ASSERT_EQ(navigation->topViewController(), screen.get());
            break;
        }
        EXPECT_EQ(overlay(), nullptr);

        // No key pressed since: the new record stands among the matches, and
        // a relayout draws every row.
        screen->tableView()->setNeedsLayout();
        const auto rows = shownRows();
        // Rows are the first record, the record of the contact call, the record stored on the
        // other screen in that case, and then the contact row.
        const std::size_t expected = c.back == Back::RecordsScreenAndBack ? 4 : 3;
        ASSERT_EQ(rows.size(), expected);
        EXPECT_EQ(rows[0], "张三/13800138000/2026-12-01 09:00:00");
        EXPECT_EQ(rows[1].substr(0, std::string("李四/13812345678/").size()), "李四/13812345678/");
        EXPECT_GT(rows[1].size(), std::string("李四/13812345678/").size()) << "the new record has its call time";
        if (c.back == Back::RecordsScreenAndBack) {
            EXPECT_EQ(rows[2], "赵六/13866660000/2026-12-09 09:00:00");
        }
        EXPECT_EQ(rows.back(), "李四/13812345678/");

        // Another match: its number goes out and the overlay comes again.
        const std::string number = "13800138000";
        // Row 0 is the first record, so its number is the one that goes out.
        ASSERT_TRUE(ui.tap(screen->tableView()->cellForRow({0, 0}).get()));
        calls = waitForRequests("Call", callsBefore + 2);
        ASSERT_EQ(calls.size(), callsBefore + 2);
        EXPECT_EQ(calls.back().value("PhoneNo"), number);
        ASSERT_NE(overlay(), nullptr);
        EXPECT_EQ(overlay()->phoneNumber(), number);
        overlay()->enterBackgroundNotification();
        advance(0.1);
        // Resets the count for the next case's own check.
        addressListsMade = 0;
    }
}

// A contacts list read after the typing searches the typed number again.
TEST_F(DialScreenTest, ContactsReadLateJoinTheMatchesShown) {
    std::function<void(std::vector<DialContact>)> deliver;
    // Keeps the callback without answering, so the contacts arrive only when the test delivers
    // them.
    needs.readContacts = [&](auto done) { deliver = done; };
    logIn(sampleUser());
    open();
    press("139");
    EXPECT_TRUE(shownRows().empty());
    ASSERT_TRUE(deliver);
    // Delivering now updates the rows for the typed text without another key.
    deliver({{"王五", "13900000000"}});
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"王五/13900000000/"}));
    ASSERT_TRUE(ui.tap("王五"));
    EXPECT_EQ(waitForRequests("Call").back().value("PhoneNo"), "13900000000");
    ASSERT_NE(overlay(), nullptr);
    overlay()->enterBackgroundNotification();
}

TEST_F(DialScreenTest, AMatchTapCallsWithItsNameAndADragHidesThePad) {
    logIn(sampleUser());
    open();
    press("139");
    ASSERT_EQ(shownRows(), (std::vector<std::string>{"王五/13900000000/"}));
    ASSERT_TRUE(ui.tap("王五"));
    auto calls = waitForRequests("Call");
    EXPECT_EQ(calls.back().value("PhoneNo"), "13900000000");
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->phoneName(), "王五");
    // The tapped match's name reaches both the overlay and the screen.
    EXPECT_EQ(screen->phoneName(), "王五");
    overlay()->enterBackgroundNotification();

    // Many matches to drag through.
    std::vector<DialContact> many;
    // Numbers 13900001000 to 13900001029: all 30 contain "1".
    for (int i = 0; i < 30; ++i) many.push_back({"联系人" + std::to_string(i), "1390000" + std::to_string(1000 + i)});
    // The second open builds a new screen from needs, with this reader.
    needs.readContacts = [many](auto done) { done(many); };
    open();
    press("1");
    const Rect list = ui.visibleRect(*screen->tableView());
    // Drags 100 points upward inside the list.
    ASSERT_TRUE(ui.drag({list.x + 100, list.y + 120}, {list.x + 100, list.y + 20}));
    EXPECT_TRUE(screen->keyboardView()->isHidden());
    // Exactly one hide is reported for one drag.
    EXPECT_EQ(padHiddenByDrag, 1);
    screen->setKeypadHidden(false);
    EXPECT_FALSE(screen->keyboardView()->isHidden());
}

TEST_F(DialScreenTest, TheContactsKeyOpensTheRecordsAndContactsScreen) {
    logIn(sampleUser());
    open();
    press("1");
    ASSERT_TRUE(ui.tap("通讯录"));
    advance(1);
    EXPECT_EQ(addressListsMade, 1);
    EXPECT_EQ(navigation->topViewController()->title(), "records and contacts");
    EXPECT_EQ(screen->keyboardView()->number(), "1");
}

TEST_F(DialScreenTest, TheBannerShowsTheDialAdsAndATapEarnsAFirstViewAndOpensThePage) {
    // Serves a solid orange 320 × 200 picture that the banner's ads point to.
    service.file("/ads/a.png", Image::solid(Color::rgba(0.9f, 0.5f, 0.1f), {320, 200})->pngData(), "image/png");
    auto ad = [&](int id, std::string url, std::string viewed, double reward) {
        return nlohmann::json{{"ID", id},         {"PicName", "广告"}, {"PicFile", service.baseUrl() + "/ads/a.png"},
                              {"URL", url},       {"Minute", reward},  {"SellerName", "Seller"},
                              {"ViewTime", viewed}};
    };
    // Ad 9 has a page and no earlier view, reward 5. Ad 10 was viewed before. Ad 11 has no page,
    // reward 2.
    service.reply("PicAdvertList",
                  nlohmann::json{{"result", 1},
                                 {"tip", ""},
                                 {"rows",
                                  {ad(9, service.baseUrl() + "/ad/9", "", 5),
                                   ad(10, service.baseUrl() + "/ad/10", "2026-12-01 10:00:00", 1), ad(11, "", "", 2)}}});
    service.reply("ViewPic", nlohmann::json{{"result", 1}, {"tip", ""}});
    logIn(sampleUser());
    open();
    auto lists = waitForRequests("PicAdvertList");
    // The ad list is asked for with position "1".
    EXPECT_EQ(lists[0].value("AdvertPosID"), "1");
    ASSERT_TRUE(runUntil([&] { return screen->adView()->dataSource().size() == 3; }));
    EXPECT_TRUE(sameRect(screen->adView()->frame(), DialScreenLayout::forScreen({320, 568}).banner));
    // The ad's picture shows in the banner, between the header and the pad.
    const Color orange = Color::rgba(0.9f, 0.5f, 0.1f);
    auto showsAd = [&] {
        advance(0.05);
        auto image = ui.screenImage();
        if (!image) return false;
        // Pixel coordinates are points doubled: 160 across, and 80 points into the banner, below
        // the 64-point top and the 50-point header.
        const Color c = image->pixel(160 * 2, (64 + 50 + 80) * 2);
        return std::abs(c.red - orange.red) < 0.05 && std::abs(c.green - orange.green) < 0.05 &&
               std::abs(c.blue - orange.blue) < 0.05;
    };
    ASSERT_TRUE(runUntil(showsAd));
    ASSERT_FALSE(ui.snapshot("dial_screen_banner").empty());

    struct Case {
        int index;
        bool loggedIn;
        bool viewPic;       // ViewPic sent with the ad's id
        std::string page;   // "" for none
        std::string reward;  // the message of the first view's reward, "" for none
        bool refused = false;  // the service refuses the claim, saying why
    };
    const Case cases[] = {
        {0, true, true, "/ad/9?UserId=42", "恭喜，获得5.00元赏金"},
        {1, true, false, "/ad/10?UserId=42", ""},  // viewed before: no reward asked
        {2, true, true, "", "恭喜，获得2.00元赏金"},  // no page to open
        {2, true, true, "", "这条广告的赏金已经领过了", true},  // claimed again before the list knew
        {0, false, false, "/ad/9?UserId=0", ""},   // logged out: only the page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Once reset, the user stays logged out for the rest of the test.
        if (!c.loggedIn) UserGlobal::sharedUserGlobal().reset();
        // A refused claim answers with result 0, and its tip is the message expected on screen.
        service.reply("ViewPic", c.refused ? nlohmann::json{{"result", 0}, {"tip", "这条广告的赏金已经领过了"}}
                                           : nlohmann::json{{"result", 1}, {"tip", ""}});
        const std::size_t viewPicsBefore = service.requestsFor("ViewPic").size();
        // Calls the tap handler directly with the banner index.
        screen->bannerTapped(c.index);
        advance(1);
        if (c.viewPic) {
            auto views = waitForRequests("ViewPic", viewPicsBefore + 1);
            // The ids run from 9, so the ad at index i has id 9 + i.
            EXPECT_EQ(views.back().value("PicID"), std::to_string(9 + c.index));
            EXPECT_TRUE(runUntil([&] { return ui.find(c.reward) != nullptr; })) << c.reward;
        } else {
            settle();
            EXPECT_EQ(service.requestsFor("ViewPic").size(), viewPicsBefore);
        }
        auto* top = navigation->topViewController();
        auto* page = dynamic_cast<BaseWebViewController*>(top);
        EXPECT_EQ(page != nullptr, !c.page.empty());
        if (page) {
            EXPECT_NE(page->urlString().find(c.page), std::string::npos) << page->urlString();
            // The page address also carries the ad's id as PicID.
            EXPECT_NE(page->urlString().find("&PicID=" + std::to_string(9 + c.index)), std::string::npos);
            navigation->pop(false);
            advance(1);
        }
    }
    // Back on the dial screen with nobody logged in: the login screens.
    auto* presented = navigation->presentedViewController();
    auto login = presented ? std::dynamic_pointer_cast<LogInNaviViewController>(presented->shared_from_this()) : nullptr;
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->showBackItem());

    // A login loads the ads again.
    const std::size_t before = service.requestsFor("PicAdvertList").size();
    // The login notification alone makes the screen ask for the ads again.
    NotificationCenter::defaultCenter().post(notification::login);
    EXPECT_EQ(waitForRequests("PicAdvertList", before + 1).size(), before + 1);
}

} // namespace

namespace {

// A heavy user's 100,000 contacts and 100,000 call records: the dial screen
// reads them and matches the typed digits off the main thread, takes each
// finished list in one hand-over, and shows the records and contacts that
// match once they are there.
TEST_F(DialScreenTest, AHeavyUsersContactsAndRecordsAreAmongTheMatches) {
    constexpr int kMany = 100000;
    std::vector<AddressBookPerson> people;
    people.reserve(kMany);
    for (int i = 0; i < kMany; ++i) {
        // Contact i gets the number 137 followed by 10000000 + i, and the names alternate between
        // two family names.
        AddressBookPerson& p = people.emplace_back();
        p.recordId = i + 1;
        p.lastName = i % 2 ? "王" : "Lee";
        p.firstName = "某" + std::to_string(i);
        p.phones.push_back({phone_label::mobile, "137" + std::to_string(10000000 + i)});
    }
    const auto book = dataRoot / "AddressBook.vcf";
    // The vCard file is written whole and the address book store is pointed at it with access
    // granted, so the real loader reads it.
    ASSERT_TRUE(writeFileAtomically(book, VCard::write(people, NameOrder::LastNameFirst)));
    AddressBookConfiguration configuration;
    configuration.file = book;
    configuration.authorization = AddressBookAuthorization::Authorized;
    AddressBookStore::configure(configuration);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(CallHistoryDBHelper::sharedCallHistoryDBHelper().filePath().c_str(), &db), SQLITE_OK);
        // Creates the table if needed and inserts the records inside one transaction committed at
        // the end. Record i gets the number 150 followed by 10000000 + i.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE IF NOT EXISTS CallHistory (RecordID INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "CallNoName TEXT, CallNo TEXT, Minute REAL , CallTime TEXT, Type REAL); BEGIN",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        for (int i = 0; i < kMany; ++i) {
            const std::string row = "INSERT INTO CallHistory (CallNoName, CallNo, Minute, CallTime, Type) VALUES ('陌生人', '150" +
                                    std::to_string(10000000 + i) + "', 0, '2026-12-01 09:00:00', 0)";
            ASSERT_EQ(sqlite3_exec(db, row.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    needs.readContacts = [](std::function<void(std::vector<DialContact>)> done) {
        // Uses the real address book loader instead of the fixture's two contacts.
        AddressBookLoader::loadNumbers(std::move(done));
    };
    logIn(sampleUser());
    open();
    // Waits until both full lists have been handed to the matches.
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->matches().contacts().size() == static_cast<std::size_t>(kMany) &&
               screen->matches().records().size() == static_cast<std::size_t>(kMany);
    }, 300));

    press("1371000123");  // contacts 137 1000 1230 to 1239
    auto rows = shownRows();
    // i from 1230 to 1239 gives 13710001230 to 13710001239, and no record number starts with 137,
    // so there are ten contact rows.
    ASSERT_EQ(screen->matches().count(), 10u);
    EXPECT_TRUE(screen->matches().isContactRow(0));
    EXPECT_EQ(screen->matches().rowAt(0).CallNo.substr(0, 10), "1371000123");
    ASSERT_FALSE(rows.empty());
    // In the first row, the number begins right after the first slash.
    EXPECT_EQ(rows[0].find("/1371000123"), rows[0].find('/')) << rows[0];

    // Ten deletes clear the ten typed digits.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(ui.tap(screen->keyboardView()->keyButton(CallKeyboardView::kDeleteTag).get()));
    press("1501000999");  // records 150 1000 9990 to 9999
    shownRows();
    EXPECT_EQ(screen->matches().count(), 10u);
    EXPECT_FALSE(screen->matches().isContactRow(0));
    // The first record match is i = 9990, and no contact contains these digits.
    EXPECT_EQ(screen->matches().rowAt(0).CallNo, "15010009990");
}

} // namespace
