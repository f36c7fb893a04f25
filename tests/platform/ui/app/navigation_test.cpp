/*
 * Checks NavigationController and its NavigationBar through the UiTest harness. It covers pushing
 * and popping, which back item or bar items the bar shows and where, how far their tap targets
 * reach, how content frames follow the bar and a tab bar, what a delegate hears, and the
 * interactive swipe back. Each test builds controllers with the fixture's screen helper and shows
 * them in a key window. It then drives taps, drags and the clock through ui and inspects frames
 * and displayed text. Tests that loop over cases hide that case's window at the end of each pass.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

namespace vk::test {
namespace {

class NavigationTest : public UiTest {
protected:
    // The title is what the bar, the back item and ui.find see, and the tests tell screens apart
    // only by it.
    std::shared_ptr<ViewController> screen(const std::string& title) {
        auto c = ViewController::make();
        c->setTitle(title);
        return c;
    }
};

TEST_F(NavigationTest, BackItemAppearsWithTwoControllersAndPops) {
    auto nav = ViewController::make<NavigationController>(screen("首页"));
    auto window = showKeyWindow(nav);
    NavigationBar& bar = nav->navigationBar();
    // With a single controller there is nothing to go back to, so there is no back item view at
    // all, not an empty one.
    EXPECT_EQ(bar.backItemView(), nullptr);
    EXPECT_EQ(bar.titleView()->displayedText(), "首页");

    nav->push(screen("详情"), true);
    // The push is animated, so the bar only shows the new items after the clock moves past the
    // transition; 0.3 seconds is used throughout as enough for it.
    ui.advance(0.3);
    ASSERT_NE(bar.backItemView(), nullptr);
    // The back item shows the title of the controller underneath, here the root.
    EXPECT_EQ(bar.backItemView()->displayedText(), "首页");
    EXPECT_EQ(bar.titleView()->displayedText(), "详情");
    EXPECT_NE(ui.find("详情"), nullptr);
    EXPECT_FALSE(ui.snapshot("ui_app_navigation_back").empty());

    // Tapping the back item pops, and the clock is advanced again so the pop's transition
    // completes before the stack is checked.
    ASSERT_TRUE(ui.tap(bar.backItemView()));
    ui.advance(0.3);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(bar.backItemView(), nullptr);
    EXPECT_EQ(bar.titleView()->displayedText(), "首页");
}

TEST_F(NavigationTest, BackItemTitleComesFromTheControllerBelow) {
    struct Case {
        const char* name;
        std::shared_ptr<BarButtonItem> backItem;  // on the controller below
        std::string expected;
    };
    // The three sources in turn: a back item with an empty title gives the arrow alone, a titled
    // back item gives its title, and no back item falls back to the lower controller's title.
    const Case cases[] = {
        {"empty back item: arrow only", BarButtonItem::withTitle(""), ""},
        {"back item title", BarButtonItem::withTitle("返回"), "返回"},
        {"no back item: the title", nullptr, "设置"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto below = screen("设置");
        // The back item is set on the controller that will sit below, since the bar takes it from
        // the lower controller's navigation item, not from the pushed one.
        below->navigationItem().setBackBarButtonItem(c.backItem);
        auto nav = ViewController::make<NavigationController>(below);
        auto window = showKeyWindow(nav);
        // An unanimated push followed by a forced layout lets the frames be read at once, without
        // advancing time.
        nav->push(screen("下一页"), false);
        window->layoutIfNeeded();
        View* back = nav->navigationBar().backItemView();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->displayedText(), c.expected);
        // Even with empty text the back item keeps a nonzero width for the arrow.
        EXPECT_GT(back->frame().width, 0) << "the arrow always shows";
        window->setHidden(true);
    }
}

TEST_F(NavigationTest, TheBackArrowTakesTapsOnAFingerSizedTargetWithoutMoving) {
    struct Case {
        Point at;
        bool goesBack;
    };
    // The arrow alone is drawn at x 8-20 of the bar's 44 points (y 20-64).
    const Case cases[] = {
        {{1, 42}, true},   {{14, 42}, true},  {{20, 42}, true},  {{30, 42}, true},   {{40, 42}, true},
        {{43, 42}, true},  {{30, 21}, true},  {{30, 63}, true},  {{46, 42}, false},  {{60, 42}, false},
        {{30, 70}, false}, {{30, 10}, false},
    };
    // The cases place the touch target from the bar's left edge to at least x 43 but not x 46, and
    // over y 21 to 63. Taps at y 10, in the status bar, or y 70, below the bar, miss. A tap at x
    // 30 still pops, 10 points right of the arrow's drawn edge at 20.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tap at " << c.at.x << ", " << c.at.y);
        auto below = screen("设置");
        below->navigationItem().setBackBarButtonItem(BarButtonItem::withTitle(""));
        auto nav = ViewController::make<NavigationController>(below);
        auto window = showKeyWindow(nav);
        nav->push(screen("下一页"), false);
        window->layoutIfNeeded();
        View* back = nav->navigationBar().backItemView();
        ASSERT_NE(back, nullptr);
        // Only the touch area grows; the drawn frame must stay the 12 by 44 arrow at x 8.
        EXPECT_EQ(back->frame(), (Rect{8, 20, 12, 44})) << "the arrow is drawn where it always was";
        ui.tapAt(c.at);
        ui.advance(0.5);
        // Advancing 0.5 seconds lets any pop finish, after which a stack of one means the tap went
        // back.
        EXPECT_EQ(nav->viewControllers().size() == 1, c.goesBack);
        window->setHidden(true);
    }
}

TEST_F(NavigationTest, NeighbouringSmallItemsSplitTheRoomBetweenThem) {
    struct Case {
        double x;
        const char* tapped;  // nullptr: neither
    };
    // Right items, the first rightmost: "二" is drawn at 287-304, "一" at
    // 262-279; the halfway line between them is x 283, so "一" reaches
    // 44 points left of it.
    const Case cases[] = {
        {300, "二"}, {310, "二"}, {319, "二"}, {285, "二"}, {282, "一"},
        {270, "一"}, {240, "一"}, {238, nullptr}, {200, nullptr},
    };
    std::vector<std::string> tapped;
    auto root = screen("标题");
    root->navigationItem().setRightBarButtonItems(
        {BarButtonItem::withTitle("二", BarButtonItem::Style::Plain, [&] { tapped.push_back("二"); }),
         BarButtonItem::withTitle("一", BarButtonItem::Style::Plain, [&] { tapped.push_back("一"); })});
    auto nav = ViewController::make<NavigationController>(root);
    auto window = showKeyWindow(nav);
    window->layoutIfNeeded();
    View* one = ui.find("一");
    View* two = ui.find("二");
    ASSERT_TRUE(one && two);
    // The first right item ends at 304, which is 320 minus the 16-point margin.
    ASSERT_NEAR(two->frame().maxX(), 304, 0.5);
    // An 8-point gap separates the items: "一" ends at 279, and 279 = 287 - 8.
    ASSERT_NEAR(one->frame().maxX(), two->frame().x - 8, 0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tap at x " << c.x);
        tapped.clear();
        // y 42 is the middle of the 44-point bar below the 20-point status bar.
        ui.tapAt({c.x, 42});
        // A tap that fired both actions would leave two entries, so the comparison also proves
        // that only one item answered.
        EXPECT_EQ(tapped, c.tapped ? std::vector<std::string>{c.tapped} : std::vector<std::string>{});
    }
}

TEST_F(NavigationTest, LeftItemsOrHiddenBackButtonReplaceTheBackItem) {
    auto nav = ViewController::make<NavigationController>(screen("一"));
    auto window = showKeyWindow(nav);
    auto second = screen("二");
    nav->push(second, false);
    // Once a second controller is pushed, a back item exists to be replaced.
    ASSERT_NE(nav->navigationBar().backItemView(), nullptr);

    int closed = 0;
    // Setting a left item removes the back item view immediately, with no layout pass in between.
    second->navigationItem().setLeftBarButtonItem(BarButtonItem::withTitle("关闭", BarButtonItem::Style::Plain,
                                                                           [&] { ++closed; }));
    EXPECT_EQ(nav->navigationBar().backItemView(), nullptr);
    ASSERT_TRUE(ui.tap("关闭"));
    EXPECT_EQ(closed, 1);

    // An empty list of left items brings the back item back; hidesBackButton then removes it again
    // without any left item.
    second->navigationItem().setLeftBarButtonItems({});
    EXPECT_NE(nav->navigationBar().backItemView(), nullptr);
    second->navigationItem().setHidesBackButton(true);
    EXPECT_EQ(nav->navigationBar().backItemView(), nullptr);
}

TEST_F(NavigationTest, BarLaysOutTitleInTheCentreAndItemsAtTheEdges) {
    auto root = screen("标题");
    int taps = 0;
    root->navigationItem().setRightBarButtonItems(
        {BarButtonItem::withTitle("完成", BarButtonItem::Style::Done, [&] { ++taps; }), BarButtonItem::fixedSpace(-10)});
    auto custom = View::make<TouchRecorder>(Rect{0, 0, 60, 25});
    // On the left the space comes first, on the outer side, so it pulls the custom view in: x = 16
    // - 10 = 6 and y = 20 + (44 - 25) / 2 = 29.5.
    root->navigationItem().setLeftBarButtonItems({BarButtonItem::fixedSpace(-10), BarButtonItem::withCustomView(custom)});
    auto nav = ViewController::make<NavigationController>(root);
    auto window = showKeyWindow(nav);
    window->layoutIfNeeded();

    NavigationBar& bar = nav->navigationBar();
    // 64 points tall: 20 for the status bar plus the 44-point bar.
    EXPECT_EQ(bar.frame(), (Rect{0, 0, 320, 64}));
    View* title = bar.titleView();
    EXPECT_NEAR(title->frame().midX(), 160, 0.5);
    EXPECT_NEAR(title->frame().midY(), 42, 0.5) << "centred in the 44 points below the status bar";
    EXPECT_EQ(custom->frame(), (Rect{6, 29.5, 60, 25})) << "margin 16 pulled in by the -10 space";
    View* done = ui.find("完成");
    ASSERT_NE(done, nullptr);
    EXPECT_NEAR(done->frame().maxX(), 320 - 16, 0.5) << "the first right item is the rightmost";
    ASSERT_TRUE(ui.tap(done));
    EXPECT_EQ(taps, 1);

    // Changing the title of the controller already on screen updates the title view without
    // another layout call.
    root->setTitle("新标题");
    EXPECT_EQ(bar.titleView()->displayedText(), "新标题");
}

TEST_F(NavigationTest, ContentStartsBelowTheBarUnlessItMayReachUnder) {
    auto below = screen("A");
    auto under = screen("B");
    under->setExtendedLayoutIncludesOpaqueBars(true);
    auto nav = ViewController::make<NavigationController>(below);
    auto window = showKeyWindow(nav);
    window->layoutIfNeeded();
    // The content starts at the bar's bottom, 64, and 504 = 568 - 64 fills the rest of the 320 by
    // 568 screen.
    EXPECT_EQ(below->view()->frame(), (Rect{0, 64, 320, 504}));
    nav->push(under, false);
    // extendedLayoutIncludesOpaqueBars lets this view start at y 0 under the bar and take the full
    // 568.
    EXPECT_EQ(under->view()->frame(), (Rect{0, 0, 320, 568}));
    // The bar is hidden before the pop, so when the root is laid out again it gets the whole
    // screen as well.
    nav->setNavigationBarHidden(true);
    nav->pop(false);
    window->layoutIfNeeded();
    EXPECT_EQ(below->view()->frame(), (Rect{0, 0, 320, 568}));
    EXPECT_TRUE(nav->navigationBar().isHidden());
}

TEST_F(NavigationTest, PushedControllerAskingForItHidesTheTabBar) {
    struct Case {
        const char* name;
        std::vector<bool> pushedHide;  // hidesBottomBarWhenPushed of each pushed controller
        bool hidden;
    };
    // The last two cases show that the tab bar stays hidden while any pushed controller on the
    // stack asks for it, not only the top one.
    const Case cases[] = {
        {"root only", {}, false},
        {"plain push", {false}, false},
        {"push that asks", {true}, true},
        {"a plain push above one that asks", {true, false}, true},
        {"one that asks above a plain push", {false, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tabs = ViewController::make<TabBarController>();
        auto nav = ViewController::make<NavigationController>(screen("根"));
        tabs->setViewControllers({nav});
        auto window = showKeyWindow(tabs);
        for (bool hide : c.pushedHide) {
            auto pushed = screen("页");
            pushed->setHidesBottomBarWhenPushed(hide);
            nav->push(pushed, true);
            ui.advance(0.3);
        }
        window->layoutIfNeeded();
        EXPECT_EQ(tabs->tabBar().isHidden(), c.hidden);
        // The navigation controller's view loses TabBar::kHeight only while the tab bar shows.
        EXPECT_EQ(nav->view()->frame().height, c.hidden ? 568 : 568 - TabBar::kHeight);
        nav->popToRoot(false);
        EXPECT_FALSE(tabs->tabBar().isHidden()) << "back at the root the bar returns";
        window->setHidden(true);
    }
}

TEST_F(NavigationTest, DelegateHearsEveryControllerThatComesOnTop) {
    struct Recorder : NavigationControllerDelegate {
        std::vector<std::string> events;
        void willShow(NavigationController&, ViewController& c, bool) override { events.push_back("will " + c.title()); }
        void didShow(NavigationController&, ViewController& c, bool) override { events.push_back("did " + c.title()); }
    };
    auto delegate = std::make_shared<Recorder>();
    auto nav = ViewController::make<NavigationController>(screen("A"));
    nav->setDelegate(delegate);
    auto window = showKeyWindow(nav);
    nav->push(screen("B"), true);
    // With an animated push, willShow arrives at once and didShow only once the transition has
    // run.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"will B"}));
    ui.advance(0.3);
    // did B arrives during the advance; the unanimated pop then delivers both will A and did A
    // immediately.
    nav->pop(false);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"will B", "did B", "will A", "did A"}));
}

TEST_F(NavigationTest, PushOfAControllerAlreadyOnTheStackIsIgnored) {
    auto a = screen("A");
    auto nav = ViewController::make<NavigationController>(a);
    // A is already the root, so pushing it again leaves one controller.
    nav->push(a, false);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // pop on a stack of one returns nullptr and keeps the root.
    EXPECT_EQ(nav->pop(false), nullptr) << "the root is never popped";
}

TEST_F(NavigationTest, RightwardSwipeFromAnywherePopsPastAThird) {
    auto nav = ViewController::make<NavigationController>(screen("A"));
    auto window = showKeyWindow(nav);
    auto b = screen("B");
    nav->push(b, false);

    // A short drag slides back.
    ASSERT_TRUE(ui.drag({100, 300}, {180, 300}, 8, 0.4));
    ui.advance(0.3);
    EXPECT_EQ(nav->topViewController(), b.get());
    EXPECT_EQ(b->view()->frame().x, 0);
    EXPECT_EQ(nav->view()->subviews().size(), 2u) << "the lower view left again";

    // Vertical and leftward drags do nothing.
    ASSERT_TRUE(ui.drag({100, 200}, {110, 450}, 8, 0.4));
    ASSERT_TRUE(ui.drag({250, 300}, {20, 300}, 8, 0.4));
    ui.advance(0.3);
    EXPECT_EQ(nav->topViewController(), b.get());

    // Past a third of the width: popped.
    ASSERT_TRUE(ui.drag({100, 300}, {230, 300}, 8, 0.4));
    ui.advance(0.3);
    EXPECT_EQ(nav->topViewController()->title(), "A");
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, SwipeDoesNothingOnTheRootOrWithoutABackButton) {
    auto nav = ViewController::make<NavigationController>(screen("A"));
    auto window = showKeyWindow(nav);
    // On the root, even a drag across nearly the full width changes nothing.
    ASSERT_TRUE(ui.drag({20, 300}, {300, 300}, 8, 0.4));
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    auto b = screen("B");
    // Hiding the back button also turns off the swipe back.
    b->navigationItem().setHidesBackButton(true);
    nav->push(b, false);
    ASSERT_TRUE(ui.drag({20, 300}, {300, 300}, 8, 0.4));
    ui.advance(0.3);
    EXPECT_EQ(nav->topViewController(), b.get());
}

TEST_F(NavigationTest, SidewaysScrollingContentScrollsBackBeforeTheSwipePops) {
    auto nav = ViewController::make<NavigationController>(screen("A"));
    auto window = showKeyWindow(nav);
    auto b = screen("B");
    // The banner spans y 100 to 250 and is scrolled to 320 of its 960-point content, so the drags
    // at y 230 start on it.
    auto banner = View::make<ScrollView>(Rect{0, 100, 320, 150});
    banner->setContentSize({960, 150});
    banner->setContentOffset({320, 0});
    b->view()->addSubview(banner);
    nav->push(b, false);

    ASSERT_TRUE(ui.drag({40, 230}, {260, 230}, 8, 0.4));
    // A full second lets the banner's scrolling settle before its offset is read.
    ui.advance(1);
    EXPECT_EQ(nav->topViewController(), b.get());
    // The 220-point drag went to the banner, which scrolled toward its left end instead of
    // popping.
    EXPECT_LT(banner->contentOffset().x, 320) << "the banner moved back instead";

    // With the banner at offset 0 there is nothing left for a rightward drag to scroll, so the
    // swipe takes over.
    banner->setContentOffset({0, 0});
    ASSERT_TRUE(ui.drag({40, 230}, {260, 230}, 8, 0.4));
    ui.advance(0.3);
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "at its left end the swipe pops";
}

TEST_F(NavigationTest, SwipeCancelsTheTouchOfTheViewItStartedOn) {
    auto nav = ViewController::make<NavigationController>(screen("A"));
    auto window = showKeyWindow(nav);
    auto b = screen("B");
    auto recorder = View::make<TouchRecorder>(Rect{0, 100, 320, 200});
    b->view()->addSubview(recorder);
    nav->push(b, false);
    ASSERT_TRUE(ui.drag({50, 200}, {250, 200}, 8, 0.2));
    // The view under the finger sees the touch begin and then get cancelled, never ended, because
    // the swipe claims it.
    ASSERT_FALSE(recorder->phases.empty());
    EXPECT_EQ(recorder->phases.front(), "began");
    EXPECT_EQ(recorder->phases.back(), "cancelled");
    EXPECT_EQ(std::count(recorder->phases.begin(), recorder->phases.end(), "ended"), 0);
}

} // namespace
} // namespace vk::test
