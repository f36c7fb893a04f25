/*
 * Checks the main tab shell: building it sets the shared keypad flag, and each tab tap changes
 * that flag, may show or hide the dial screen's keypad, and records one analytics event. The
 * `MainTabBarTest` fixture builds the shell inside a key window, using either the app's own tabs
 * or a fake dial screen. A table of tap sequences then compares, after each tap, the selected
 * index, the flag, the keypad calls and the event list. The tab items' titles and images are
 * checked on their own.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/GlobalData.h"
#include "app/MainTabBarViewController.h"
#include "call/DialKeypadHost.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/render/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/BaseNavigationController.h"
#include "support/UiDriver.h"

namespace vk::test {
namespace {

// A dial screen: a match list that may be hidden and a keypad.
class FakeDialScreen : public ViewController, public DialKeypadHost {
public:
    // Gives back the case's `listHidden` value, so each case picks whether the shell sees the
    // match list as shown or hidden.
    bool isMatchListHidden() const override { return listHidden; }
    // Stores every value in order, so a case can compare the whole sequence of keypad calls and
    // also check that none were made.
    void setKeypadHidden(bool hidden) override { keypadCalls.push_back(hidden); }

    bool listHidden = false;
    std::vector<bool> keypadCalls;
};

class MainTabBarTest : public UiTest {
protected:
    // Analytics is reset at both ends of each test, so the exact event lists compared below start
    // from the same client state every time.
    void SetUp() override {
        UiTest::SetUp();
        AnalyticsClient::install(nullptr);
    }
    void TearDown() override {
        AnalyticsClient::install(nullptr);
        UiTest::TearDown();
    }

    // The tab shell in a key window; the dial tab holds `dial` when given.
    std::shared_ptr<MainTabBarViewController> showTabs(std::shared_ptr<ViewController> dial,
                                                       size_t extraTabs = 0) {
        auto tabs = std::make_shared<MainTabBarViewController>();
        std::vector<std::shared_ptr<ViewController>> children;
        // The first `kTabCount` children follow the shell's own tab order, so a tap index is also
        // a `Tab` value.
        for (size_t i = 0; i < MainTabBarViewController::kTabCount; ++i) {
            if (i == MainTabBarViewController::DialTab && dial) {
                // The fake dial screen sits inside a navigation controller that carries the real
                // dial tab item, so it gets the same title and images as the app's own dial tab.
                auto navigation = std::make_shared<BaseNavigationController>(dial);
                navigation->setTabBarItem(MainTabBarViewController::makeTabBarItem(MainTabBarViewController::DialTab));
                children.push_back(navigation);
            } else {
                children.push_back(AppDelegate::makeTab(MainTabBarViewController::Tab(i)));
            }
        }
        // Extra plain tabs go after the standard ones, so the first extra one has index
        // `kTabCount`.
        for (size_t i = 0; i < extraTabs; ++i) {
            auto extra = std::make_shared<ViewController>();
            extra->setTabBarItem(std::make_shared<TabBarItem>("extra", nullptr, nullptr));
            children.push_back(extra);
        }
        tabs->setViewControllers(std::move(children));
        // The window is kept as a member so it outlives this call, and it is made key so that taps
        // reach the tab bar.
        window = View::make<Window>(Screen::main().bounds());
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        return tabs;
    }

    // Returns false when the tap does not land on the item view, and callers assert on that.
    bool tapTab(MainTabBarViewController& tabs, size_t index) { return ui.tap(tabs.tabBar().itemView(index)); }

    std::shared_ptr<Window> window;
};

// The flag is cleared first, so a true value can only come from the constructor.
TEST_F(MainTabBarTest, MakingTheShellShowsTheKeypadFlag) {
    GlobalData::sharedGlobalData().setShowingKeyboardView(false);
    MainTabBarViewController tabs;
    EXPECT_TRUE(GlobalData::sharedGlobalData().ShowingKeyboardView());
}

struct SelectionCase {
    const char* name;
    bool withDialScreen;
    bool listHidden;
    bool flagBefore;
    std::vector<size_t> taps;
    // Read at the same index as `taps`, so both vectors need the same length.
    std::vector<bool> flagAfterEachTap;
    std::vector<bool> keypadCalls;  // hidden values given to the dial screen's keypad
    std::vector<std::string> events;
};

class TabSelectionTest : public MainTabBarTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(TabSelectionTest, FlagKeypadAndEvents) {
    const SelectionCase& c = GetParam();
    auto dial = std::make_shared<FakeDialScreen>();
    dial->listHidden = c.listHidden;
    auto tabs = showTabs(c.withDialScreen ? dial : nullptr);
    // Set after `showTabs`, because building the shell overwrites the flag with true.
    GlobalData::sharedGlobalData().setShowingKeyboardView(c.flagBefore);

    for (size_t i = 0; i < c.taps.size(); ++i) {
        ASSERT_TRUE(tapTab(*tabs, c.taps[i])) << "tap " << i;
        EXPECT_EQ(GlobalData::sharedGlobalData().ShowingKeyboardView(), c.flagAfterEachTap[i]) << "after tap " << i;
        EXPECT_EQ(tabs->selectedIndex(), c.taps[i]);
    }
    EXPECT_EQ(dial->keypadCalls, c.keypadCalls);
    EXPECT_EQ(AnalyticsClient::shared().events(), c.events);
}

// The cases follow these rules. Each tap flips the flag, except a dial tap while the match list is
// hidden, which sets it to true. Only a dial tap with the list shown touches the keypad, and it
// passes the opposite of the new flag. For example, MallThenDial starts at true: the mall tap
// makes it false, the dial tap makes it true, and the keypad gets one call with false.
INSTANTIATE_TEST_SUITE_P(
    Taps, TabSelectionTest,
    ::testing::Values(
        // The keypad shows: the first tap hides it, the second shows it again.
        SelectionCase{"DialListShownTwice", true, false, true, {0, 0}, {false, true}, {true, false},
                      {"DailPlate", "DailPlate"}},
        SelectionCase{"DialListShownKeypadHidden", true, false, false, {0}, {true}, {false}, {"DailPlate"}},
        // With the list hidden the keypad keeps its state and the flag is YES.
        SelectionCase{"DialListHidden", true, true, false, {0, 0}, {true, true}, {}, {"DailPlate", "DailPlate"}},
        SelectionCase{"DialWithoutDialScreen", false, false, false, {0}, {true}, {}, {"DailPlate"}},
        SelectionCase{"MallTwice", true, false, true, {1, 1}, {false, true}, {}, {"ShoppingMall", "ShoppingMall"}},
        SelectionCase{"ShareThenEarn", true, false, true, {2, 3}, {false, true}, {}, {"Share", "MakeMoney"}},
        SelectionCase{"MallThenDial", true, false, true, {1, 0}, {false, true}, {false},
                      {"ShoppingMall", "DailPlate"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Index 4 exists only because of the one extra tab. The flag goes from true to false, and no event
// name is recorded for that tab.
TEST_F(MainTabBarTest, ATabBeyondTheFourInvertsTheFlagWithoutAnEvent) {
    auto tabs = showTabs(nullptr, 1);
    GlobalData::sharedGlobalData().setShowingKeyboardView(true);
    ASSERT_TRUE(tapTab(*tabs, 4));
    EXPECT_FALSE(GlobalData::sharedGlobalData().ShowingKeyboardView());
    EXPECT_TRUE(AnalyticsClient::shared().events().empty());
}

TEST_F(MainTabBarTest, TabItemsHaveTheirTitlesAndImages) {
    const char* titles[] = {"拨号盘", "商城", "分享", "赚赏金"};
    const char* images[][2] = {{"vlk_tab_kb", "vlk_tab_kb_click"},
                               {"vlk_tab_shop", "vlk_tab_shop_click"},
                               {"vlk_tab_share", "vlk_tab_share_click"},
                               {"vlk_tab_recharge", "vlk_tab_recharge_click"}};
    for (size_t i = 0; i < MainTabBarViewController::kTabCount; ++i) {
        auto item = MainTabBarViewController::makeTabBarItem(MainTabBarViewController::Tab(i));
        EXPECT_EQ(item->title(), titles[i]);
        ASSERT_NE(item->image(), nullptr) << images[i][0];
        ASSERT_NE(item->selectedImage(), nullptr) << images[i][1];
        EXPECT_EQ(item->image(), Image::named(images[i][0]));
        EXPECT_EQ(item->selectedImage(), Image::named(images[i][1]));
        // The check above shows the normal and selected names load different images.
        EXPECT_NE(item->image(), item->selectedImage());
    }
}

} // namespace
} // namespace vk::test
