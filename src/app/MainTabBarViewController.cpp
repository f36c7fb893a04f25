/*
 * Tab bar root of the app. A fixed table gives each tab its title, its two image names and its
 * analytics event. The table serves both building the tab items and the taps. Construction sets
 * GlobalData's keypad flag, and viewDidLoad makes the controller its own delegate. Each tap is
 * turned into a tab index by comparing the tapped controller's address with the children.
 */
#include "app/MainTabBarViewController.h"

#include "app/GlobalData.h"
#include "call/DialKeypadHost.h"
#include "platform/render/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"
#include "wiring/AnalyticsHelper.h"

namespace vk {

const std::array<MainTabBarViewController::TabInfo, MainTabBarViewController::kTabCount>&
MainTabBarViewController::tabInfo() {
    static const std::array<TabInfo, kTabCount> tabs{{
        {"拨号盘", "vlk_tab_kb", "vlk_tab_kb_click", "DailPlate"},
        {"商城", "vlk_tab_shop", "vlk_tab_shop_click", "ShoppingMall"},
        {"分享", "vlk_tab_share", "vlk_tab_share_click", "Share"},
        {"赚赏金", "vlk_tab_recharge", "vlk_tab_recharge_click", "MakeMoney"},
    }};
    return tabs;
}

std::shared_ptr<TabBarItem> MainTabBarViewController::makeTabBarItem(Tab tab) {
    // at() throws std::out_of_range for a value of 4 or more.
    const TabInfo& info = tabInfo().at(tab);
    return std::make_shared<TabBarItem>(info.title, Image::named(info.imageName), Image::named(info.selectedImageName));
}

MainTabBarViewController::MainTabBarViewController() { GlobalData::sharedGlobalData().setShowingKeyboardView(true); }

void MainTabBarViewController::viewDidLoad() {
    BaseTabBarViewController::viewDidLoad();
    // shared_from_this needs the controller to be owned by a shared_ptr by now.
    setDelegate(std::dynamic_pointer_cast<TabBarControllerDelegate>(shared_from_this()));
}

void MainTabBarViewController::didSelect(TabBarController& tabs, ViewController& controller) {
    const auto& children = tabs.viewControllers();
    // The index starts at the count of children, so a controller not among them keeps that count.
    size_t index = children.size();
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() == &controller) index = i;
    }

    GlobalData& global = GlobalData::sharedGlobalData();
    if (index == DialTab) {
        auto* navigation = dynamic_cast<NavigationController*>(&controller);
        // The dial screen may sit inside a navigation controller; then its top screen is checked.
        ViewController* top = navigation ? navigation->topViewController() : &controller;
        auto* dial = dynamic_cast<DialKeypadHost*>(top);
        if (!dial || dial->isMatchListHidden()) {
            global.setShowingKeyboardView(true);
        } else {
            // Read before inverting: a flag of true hides the keypad, then the flag becomes false.
            dial->setKeypadHidden(global.ShowingKeyboardView());
            global.setShowingKeyboardView(!global.ShowingKeyboardView());
        }
    } else {
        global.setShowingKeyboardView(!global.ShowingKeyboardView());
    }

    // This bound skips the event when no tab index was found.
    if (index < kTabCount) AnalyticsHelper::event(tabInfo()[index].analyticsEvent);
}

} // namespace vk
