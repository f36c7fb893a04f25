/*
 * Tests the screen that switches between call records and contacts with a segmented control in its
 * navigation bar. The fixture seeds two contacts and twelve call records, and sets the app's bar
 * appearance. It then registers a factory for the records page and shows a fresh
 * MailAndCallRecordViewController inside a navigation controller in a visible window. Each test
 * starts only after both lists have finished loading off the main thread. The tests cover
 * switching and kept state, the pressed look of a title, hosting in MainNavigationController, and
 * a build where the records factory yields nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "call/CallRecordViewController.h"
#include "contacts/AddressBookViewController.h"
#include "contacts/MailAndCallRecordViewController.h"
#include "contacts/MainNavigationController.h"
#include "model/CallHistoryDBHelper.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/device/AddressBookStore.h"
#include "platform/render/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"
#include "support/AddressBookFixture.h"
#include "support/ColorMatch.h"
#include "support/ServiceTest.h"
#include "text/ColorHelpers.h"
#include "widgets/ImageHelpers.h"
#include "wiring/ScreenRegistry.h"

using namespace vk;

namespace {

class RecordsAndContactsTest : public vk::test::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Cleared before the screen is built, so the single "AddressList" event counted in the
        // first test comes from this screen's load alone.
        AnalyticsClient::shared().reset();
        vk::test::seedAddressBook(dataRoot / "AddressBook.vcf",
                                  {vk::test::bookPerson("张", "三", {"13800138000"}),
                                   vk::test::bookPerson("李", "四", {"13700000001"})});
        // Twelve records named 记录0 to 记录11, with numbers 13800001000 to 13800001011; the first
        // test expects exactly these 12 rows.
        for (int i = 0; i < 12; ++i) {
            CallHistoryModel model;
            model.CallNoName = "记录" + std::to_string(i);
            model.CallNo = "1380000" + std::to_string(1000 + i);
            model.CallTime = "2026-12-01 09:00:00";
            ASSERT_TRUE(CallHistoryDBHelper::sharedCallHistoryDBHelper().insertRecordIntoTableWith(model));
        }
        // The app's bars: the switch stands white on the primary colour.
        NavigationBar::Appearance bars = NavigationBar::appearance();
        bars.backgroundImage = ImageHelpers::imageWithColor(ColorHelpers::colorFromHexCode("#28a0ec"));
        bars.shadowHidden = true;
        bars.tintColor = Color::whiteColor();
        bars.titleColor = Color::whiteColor();
        NavigationBar::setAppearance(bars);
        // Registered before the screen is built, since the screen takes its records page from this
        // registry; the last test registers nullptr and gets a screen without one.
        ScreenRegistry::add(Route::CallRecords, [] { return ViewController::make<CallRecordViewController>(); });
        screen = std::make_shared<MailAndCallRecordViewController>();
        navigation = std::make_shared<NavigationController>(screen);
        window = View::make<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        advance(0.5);
        // Both lists read off the main thread.
        ASSERT_TRUE(runUntil([&] {
            return recordsOf(*screen)->isLoaded() && !screen->addressBookVC()->model().isLoading();
        }));
        // Lets work queued by the finished loads run before any test reads rows or the screen
        // image.
        advance(0);
    }
    void TearDown() override {
        // Released holder first: the window, then the navigation controller, then the screen
        // itself.
        window.reset();
        navigation.reset();
        screen.reset();
        AddressBookStore::resetConfiguration();
        AnalyticsClient::shared().reset();
        ServiceTest::TearDown();
    }

    // The records page the screen shows (the dial tab's own).
    static std::shared_ptr<CallRecordViewController> recordsOf(const MailAndCallRecordViewController& shown) {
        return std::dynamic_pointer_cast<CallRecordViewController>(shown.callRecordVC());
    }

    std::shared_ptr<MailAndCallRecordViewController> screen;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<Window> window;
};

TEST_F(RecordsAndContactsTest, TheSwitchShowsOnePartAndBothKeepTheirState) {
    const auto events = AnalyticsClient::shared().events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "AddressList"), 1);
    auto segment = screen->segment();
    EXPECT_EQ(screen->navigationItem().titleView(), segment);
    EXPECT_EQ(segment->titles(), (std::vector<std::string>{"通话记录", "联系人"}));
    EXPECT_EQ(segment->selectedIndex(), 0);
    EXPECT_EQ(segment->frame().width, 150);
    // Both lists have loaded; the records show.
    EXPECT_EQ(recordsOf(*screen)->tableView()->numberOfRows(0), 12);
    EXPECT_EQ(screen->addressBookVC()->model().personCount(), 2u);
    EXPECT_TRUE(screen->addressBookVC()->view()->isHidden());
    EXPECT_NE(ui.find("记录0"), nullptr);

    auto& records = *recordsOf(*screen)->tableView();
    // Scrolled down before switching away, so the check after switching back shows the records
    // list kept its offset of 150.
    records.setContentOffset({0, 150});
    const Rect bar = ui.visibleRect(*segment);
    // 40 points in from the right edge falls in the second half of the 150-wide switch, the
    // contacts segment.
    ASSERT_TRUE(ui.tapAt({bar.x + bar.width - 40, bar.y + 15}));  // "联系人"
    EXPECT_FALSE(screen->addressBookVC()->view()->isHidden());
    EXPECT_TRUE(recordsOf(*screen)->view()->isHidden());
    EXPECT_NE(ui.find("13700000001"), nullptr);
    ASSERT_FALSE(ui.snapshot("records_and_contacts_contacts").empty());

    ASSERT_TRUE(ui.tapAt({bar.x + 40, bar.y + 15}));  // "通话记录"
    EXPECT_EQ(segment->selectedIndex(), 0);
    EXPECT_FALSE(recordsOf(*screen)->view()->isHidden());
    EXPECT_EQ(records.contentOffset().y, 150);
}

TEST_F(RecordsAndContactsTest, APressedTitleTurnsGreyUntilTheFingerLifts) {
    const Color bar = ColorHelpers::colorFromHexCode("#28a0ec");
    auto segment = screen->segment();
    const Rect shown = ui.visibleRect(*segment);
    // Three quarters across the switch is the middle of its right segment; for a width of 150 that
    // is 112.5 points from its left edge.
    const Point contacts{shown.x + shown.width * 3 / 4, shown.midY()};
    // The title of "联系人" as the screen shows it, over its segment.
    const Rect title{shown.midX() + 8, shown.y + 6, shown.width / 2 - 16, shown.height - 12};
    auto contactsTitle = [&](Color segmentFill) { return vk::test::inkColor(*ui.screenImage(), title, segmentFill); };
    EXPECT_TRUE(vk::test::colorNear(contactsTitle(bar), Color::whiteColor()));

    ASSERT_TRUE(ui.pressAt(contacts));
    // While the finger is down the title is grey, but neither the selection nor the shown list has
    // changed yet.
    EXPECT_TRUE(vk::test::colorNear(contactsTitle(bar), Color::white(0.831f)));
    EXPECT_EQ(segment->selectedIndex(), 0);
    EXPECT_TRUE(screen->addressBookVC()->view()->isHidden());
    ASSERT_FALSE(ui.snapshot("records_and_contacts_switch_pressed").empty());

    // Only the lift completes the tap: the selection moves to 1 and the contacts appear.
    ui.lift();
    EXPECT_EQ(segment->selectedIndex(), 1);
    EXPECT_FALSE(screen->addressBookVC()->view()->isHidden());
    // Now selected: the bar's colour on the white segment.
    EXPECT_TRUE(vk::test::colorNear(contactsTitle(Color::whiteColor()), bar));
}

// The records and contacts screen in a navigation controller of its own:
// the screen is its root, with both lists loaded, and pushes over it behave
// as in the app's other navigation controllers.
TEST_F(RecordsAndContactsTest, ItsOwnNavigationControllerHoldsTheScreenAsRoot) {
    // The fixture's window is dropped first, so the new window with MainNavigationController is
    // the only screen shown.
    window.reset();
    // Cleared again so the event count below reflects only the load of the root this controller
    // builds.
    AnalyticsClient::shared().reset();
    auto own = std::make_shared<MainNavigationController>();
    window = View::make<Window>();
    window->setRootViewController(own);
    window->makeKeyAndVisible();
    advance(0.5);

    ASSERT_EQ(own->viewControllers().size(), 1u);
    auto root = std::dynamic_pointer_cast<MailAndCallRecordViewController>(own->viewControllers().front());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(runUntil(
        [&] { return recordsOf(*root)->isLoaded() && !root->addressBookVC()->model().isLoading(); }));
    advance(0);
    EXPECT_NE(root, screen) << "a new screen of its own";
    EXPECT_EQ(root->navigationItem().titleView(), root->segment());
    EXPECT_EQ(recordsOf(*root)->tableView()->numberOfRows(0), 12);
    EXPECT_EQ(root->addressBookVC()->model().personCount(), 2u);
    EXPECT_NE(ui.find("记录0"), nullptr);
    const auto events = AnalyticsClient::shared().events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "AddressList"), 1);
    ASSERT_FALSE(ui.snapshot("records_and_contacts_own_navigation").empty());

    struct Case {
        bool animated;
        bool hidesTabBar;
    };
    // The two cases tie the flag to the push style: an animated push is expected to hide the tab
    // bar, an unanimated one is not.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.animated);
        // Cleared before each push, so the non-null back item found afterwards was set by the push
        // itself, with an empty title.
        root->navigationItem().setBackBarButtonItem(nullptr);
        auto pushed = ViewController::make();
        own->push(pushed, c.animated);
        advance(1);
        EXPECT_EQ(own->topViewController(), pushed.get());
        EXPECT_EQ(pushed->hidesBottomBarWhenPushed(), c.hidesTabBar);
        auto back = root->navigationItem().backBarButtonItem();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->title(), "");
        own->pop(false);
        advance(1);
        EXPECT_EQ(own->topViewController(), root.get());
    }
}

// A build whose wiring lost the records page still opens the screen: it
// shows the contacts, says what is missing, and the switch changes nothing
// it cannot show.
TEST_F(RecordsAndContactsTest, WithoutTheRecordsPageTheContactsShowAlone) {
    ScreenRegistry::add(Route::CallRecords, nullptr);
    // Captured so the test can check that the screen reports the missing records page on stderr.
    testing::internal::CaptureStderr();
    auto alone = std::make_shared<MailAndCallRecordViewController>();
    window->setRootViewController(std::make_shared<NavigationController>(alone));
    advance(0.5);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("call records"), std::string::npos) << said;
    ASSERT_TRUE(runUntil([&] { return !alone->addressBookVC()->model().isLoading(); }));
    advance(0);
    EXPECT_EQ(alone->callRecordVC(), nullptr);
    // With no records page the switch starts on contacts, index 1, rather than 0.
    EXPECT_EQ(alone->segment()->selectedIndex(), 1);
    EXPECT_FALSE(alone->addressBookVC()->view()->isHidden());
    EXPECT_NE(ui.find("13700000001"), nullptr);

    const Rect bar = ui.visibleRect(*alone->segment());
    // Tapping the records title still hides the contacts, yet no record row appears, since nothing
    // is there to show.
    ASSERT_TRUE(ui.tapAt({bar.x + 40, bar.y + 15}));  // "通话记录"
    EXPECT_TRUE(alone->addressBookVC()->view()->isHidden());
    EXPECT_EQ(ui.find("记录0"), nullptr);
}

} // namespace
