/*
 * Tests a tab bar controller that holds three journal-recording child controllers. SetUp builds
 * the children and gives each tab item its title. It then installs them and a recording delegate,
 * shows the controller as the key window's root, and clears the journal so each test sees only its
 * own events. Tests tap tabs by title through the shared ui helper. They then compare the
 * delegate's logs, the selected index and the journal of load and appearance callbacks.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

namespace vk::test {
namespace {

// Logs every shouldSelect call by tab title and every didSelect call as title@index. The index is
// read from the controller when didSelect runs, so "X@1" shows the selection had already moved to
// index 1. shouldSelect returns allow, which lets a test refuse a tap.
struct TabRecorder : TabBarControllerDelegate {
    std::vector<std::string> asked, selected;
    bool allow = true;
    bool shouldSelect(TabBarController&, ViewController& c) override {
        asked.push_back(c.tabBarItem().title());
        return allow;
    }
    void didSelect(TabBarController& tabs, ViewController& c) override {
        selected.push_back(c.tabBarItem().title() + "@" + std::to_string(tabs.selectedIndex()));
    }
};

class TabBarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // These strings serve as the journal names and as the tab item titles that ui.tap looks
        // up.
        const char* titles[] = {"拨号盘", "商城", "分享"};
        std::vector<std::shared_ptr<ViewController>> controllers;
        for (const char* t : titles) {
            auto c = ViewController::make<JournalController>(t, &journal);
            c->tabBarItem().setTitle(t);
            controllers.push_back(c);
        }
        tabs = ViewController::make<TabBarController>();
        tabs->setViewControllers(controllers);
        tabs->setDelegate(delegate);
        window = showKeyWindow(tabs);
        // Showing the window loads the first tab and makes it appear. Clearing here keeps those
        // entries out of every test's expectations.
        journal.clear();
    }

    Journal journal;
    // The fixture keeps its own shared reference to the delegate so tests can read its logs after
    // setDelegate.
    std::shared_ptr<TabRecorder> delegate = std::make_shared<TabRecorder>();
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<Window> window;
};

TEST_F(TabBarTest, DelegateHearsEveryTapAlsoOnTheSelectedTab) {
    ASSERT_TRUE(ui.tap("商城"));
    ASSERT_TRUE(ui.tap("商城"));
    ASSERT_TRUE(ui.tap("拨号盘"));
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"商城", "商城", "拨号盘"}));
    // didSelect fires even for the tap on the tab that is already selected, and the index read
    // then is still 1.
    EXPECT_EQ(delegate->selected, (std::vector<std::string>{"商城@1", "商城@1", "拨号盘@0"}));
    // Appearance changes only when the selection does.
    EXPECT_EQ(journal, (Journal{"拨号盘.willDisappear", "商城.loadView", "商城.didLoad", "商城.willAppear",
                                "拨号盘.didDisappear", "商城.didAppear", "商城.willDisappear", "拨号盘.willAppear",
                                "商城.didDisappear", "拨号盘.didAppear"}));
}

// When shouldSelect returns false, the tap is still asked about. No didSelect follows, the index
// stays 0 and no view callback is logged.
TEST_F(TabBarTest, RefusedSelectionChangesNothing) {
    delegate->allow = false;
    ASSERT_TRUE(ui.tap("分享"));
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"分享"}));
    EXPECT_TRUE(delegate->selected.empty());
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(journal.empty());
}

// setSelectedIndex skips both delegate calls. It still updates the bar's own index and places the
// chosen child's view inside the controller's view.
TEST_F(TabBarTest, SelectingFromCodeDoesNotAskTheDelegate) {
    tabs->setSelectedIndex(2);
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    EXPECT_EQ(tabs->tabBar().selectedIndex(), 2u);
    EXPECT_TRUE(delegate->asked.empty());
    EXPECT_TRUE(delegate->selected.empty());
    EXPECT_EQ(tabs->selectedViewController()->view()->superview(), tabs->view().get());
}

// The bar sits at the bottom of the 320-wide window with height kHeight, ending at y 568. Each of
// the three items is 320/3 (about 106.67) wide and starts at i*320/3. The selected child's view
// fills the 568 - kHeight left above the bar.
TEST_F(TabBarTest, ItemsShareTheBarEquallyAndTheContentEndsAboveIt) {
    window->layoutIfNeeded();
    EXPECT_EQ(tabs->tabBar().frame(), (Rect{0, 568 - TabBar::kHeight, 320, TabBar::kHeight}));
    for (size_t i = 0; i < 3; ++i) {
        View* item = tabs->tabBar().itemView(i);
        ASSERT_NE(item, nullptr);
        EXPECT_NEAR(item->frame().x, 320.0 / 3 * double(i), 1e-9);
        EXPECT_NEAR(item->frame().width, 320.0 / 3, 1e-9);
    }
    EXPECT_EQ(tabs->selectedViewController()->view()->frame(), (Rect{0, 0, 320, 568 - TabBar::kHeight}));
    tabs->tabBar().setBarTintColor(Color::rgba(0xef / 255.f, 0xef / 255.f, 0xef / 255.f));
    // The snapshot is only checked for being non-empty.
    EXPECT_FALSE(ui.snapshot("ui_app_tab_bar").empty());
}

// Replacing a child's tabBarItem after the bar is shown updates the bar at once, with no layout
// pass in between: the new title is findable and the old one is gone.
TEST_F(TabBarTest, ReplacedTabBarItemShowsAtOnce) {
    auto item = std::make_shared<TabBarItem>("我的", nullptr, nullptr);
    tabs->viewControllers()[1]->setTabBarItem(item);
    EXPECT_NE(ui.find("我的"), nullptr);
    EXPECT_EQ(ui.find("商城"), nullptr);
}

// Controllers given to a tab controller that is already shown take effect immediately. The first
// is loaded, appears and is placed in the shell's view, while B logs nothing. The bar gets one
// item per controller and index 0 is selected.
TEST_F(TabBarTest, TabsGivenToAShownControllerAppearAtOnce) {
    Journal later;
    auto shell = ViewController::make<TabBarController>();
    auto w = showKeyWindow(shell);
    shell->setViewControllers({ViewController::make<JournalController>("A", &later),
                               ViewController::make<JournalController>("B", &later)});
    EXPECT_EQ(later, (Journal{"A.loadView", "A.didLoad", "A.willAppear", "A.didAppear"}));
    EXPECT_EQ(shell->viewControllers()[0]->view()->superview(), shell->view().get());
    EXPECT_EQ(shell->tabBar().items().size(), 2u);
    EXPECT_EQ(shell->selectedIndex(), 0u);
}

} // namespace
} // namespace vk::test
