/*
 * Checks the shared behaviour of the base screen classes by driving them through a real window.
 * BaseScreen records the order in which its load hooks run, and the fixture's show() installs a
 * root controller in a new key window and lays it out so frames and bar states can be read. The
 * tests cover hook order and background colour, content placement under the navigation bar, tab
 * bar hiding on push with title-less back items, and the right bar item that builds a new
 * registered screen on every tap. TearDown clears the screen registry and hides the window so
 * neither carries into the next test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "screens/BaseNavigationController.h"
#include "screens/BaseViewController.h"
#include "screens/NaviRootViewController.h"
#include "support/UiDriver.h"
#include "wiring/ScreenRegistry.h"

using namespace vk;

namespace {

// Records each hook by name so a test can compare the whole sequence at once; its viewDidLoad
// calls the base first, and the test expects the base's three hooks to land in the list before the
// subclass's own entry.
class BaseScreen : public BaseViewController {
public:
    std::vector<std::string> calls;
    void viewDidLoad() override {
        BaseViewController::viewDidLoad();
        calls.push_back("own viewDidLoad");
    }

protected:
    void createFields() override { calls.push_back("fields"); }
    void createViews() override { calls.push_back("views"); }
    void createEvents() override { calls.push_back("events"); }
};

class BaseControllersTest : public test::UiTest {
protected:
    // The registry is reset here because a test's route factory can capture test-local state by
    // reference, such as the vector in RightItemPushesAFreshPersonalCentreEveryTime, which must
    // not be reachable after the test ends.
    void TearDown() override {
        ScreenRegistry::reset();
        if (window) window->setHidden(true);
        window.reset();
        test::UiTest::TearDown();
    }

    // Each call replaces the fixture's window, which keeps the last one alive until TearDown;
    // layoutIfNeeded runs so frames are final when the caller reads them.
    std::shared_ptr<Window> show(std::shared_ptr<ViewController> root) {
        window = View::make<Window>();
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        return window;
    }

    std::shared_ptr<Window> window;
};

} // namespace

// Reading view() twice must not load it twice: each hook appears once, in the order fields, views,
// events, then the subclass's own step.
TEST_F(BaseControllersTest, HooksRunOnceInOrderAfterTheBackgroundIsSet) {
    auto screen = ViewController::make<BaseScreen>();
    screen->view();
    screen->view();
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"fields", "views", "events", "own viewDidLoad"}));
    EXPECT_EQ(screen->view()->backgroundColor(), Color::rgba(0.965f, 0.965f, 0.961f, 1));
}

TEST_F(BaseControllersTest, ContentStartsBelowTheNavigationBar) {
    auto screen = ViewController::make<BaseScreen>();
    EXPECT_FALSE(screen->extendedLayoutIncludesOpaqueBars());
    EXPECT_EQ(screen->edgesForExtendedLayout(), 14u);
    auto navigation = ViewController::make<BaseNavigationController>(screen);
    show(navigation);
    // Shown inside a navigation controller and not extending under opaque bars, the screen's view
    // starts exactly at the bar height.
    EXPECT_EQ(screen->view()->frame().y, NavigationBar::kHeight);
}

TEST_F(BaseControllersTest, AnimatedPushHidesTheTabBarAndEveryBackItemHasNoTitle) {
    struct Case {
        const char* name;
        bool animated;
        bool screenAsks;
        bool hidden;
    };
    // Only the animated push hides the tab bar by itself; without animation the bar hides only
    // when the pushed screen set the flag, and the flag read back afterwards matches the bar state
    // in each case.
    const Case cases[] = {
        {"animated", true, false, true},
        {"not animated", false, false, false},
        {"not animated, the screen asks itself", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = ViewController::make<BaseScreen>();
        root->setTitle("根");
        auto navigation = ViewController::make<BaseNavigationController>(root);
        auto tabs = ViewController::make<TabBarController>();
        tabs->setViewControllers({navigation});
        show(tabs);

        auto pushed = ViewController::make<BaseScreen>();
        pushed->setHidesBottomBarWhenPushed(c.screenAsks);
        navigation->push(pushed, c.animated);
        // Waiting just past the transition duration lets an animated push finish before bars are
        // inspected.
        ui.advance(ViewController::kTransitionDuration + 0.01);
        window->layoutIfNeeded();

        EXPECT_EQ(pushed->hidesBottomBarWhenPushed(), c.hidden);
        EXPECT_EQ(tabs->tabBar().isHidden(), c.hidden);
        // The back item is read from the root's navigation item, since that is what the pushed
        // screen shows to go back; its empty title is why the root's title text never appears on
        // screen.
        auto back = root->navigationItem().backBarButtonItem();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->title(), "");
        EXPECT_EQ(back->style(), BarButtonItem::Style::Bordered);
        EXPECT_EQ(ui.find("根"), nullptr) << "the back item shows only its arrow";
        window->setHidden(true);
    }
}

TEST_F(BaseControllersTest, RightItemPushesAFreshPersonalCentreEveryTime) {
    std::vector<std::shared_ptr<ViewController>> made;
    // The factory runs on each route request; keeping every screen it returns lets the test prove
    // that two taps produced two distinct screens.
    ScreenRegistry::add(Route::PersonalCenter, [&made]() -> std::shared_ptr<ViewController> {
        auto screen = ViewController::make<BaseScreen>();
        screen->setTitle("个人中心");
        made.push_back(screen);
        return screen;
    });
    auto root = ViewController::make<NaviRootViewController>();
    auto navigation = ViewController::make<BaseNavigationController>(root);
    auto tabs = ViewController::make<TabBarController>();
    tabs->setViewControllers({navigation});
    show(tabs);

    const auto& right = root->navigationItem().rightBarButtonItems();
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NE(right.front()->image(), nullptr);

    // Each round taps the bar's single right item view, waits out the push, checks that the newest
    // made screen is on top with the tab bar hidden, then pops without animation so the tab bar is
    // back before the next round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto& bar = navigation->navigationBar();
        ASSERT_EQ(bar.rightItemViews().size(), 1u);
        ASSERT_TRUE(ui.tap(bar.rightItemViews().front().get()));
        ui.advance(ViewController::kTransitionDuration + 0.01);
        window->layoutIfNeeded();
        ASSERT_EQ(made.size(), size_t(round + 1));
        EXPECT_EQ(navigation->topViewController(), made.back().get());
        EXPECT_TRUE(tabs->tabBar().isHidden());
        navigation->pop(false);
        window->layoutIfNeeded();
        EXPECT_FALSE(tabs->tabBar().isHidden());
    }
    EXPECT_NE(made[0], made[1]);
}
