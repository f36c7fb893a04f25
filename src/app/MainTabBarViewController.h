#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "app/BaseTabBarViewController.h"

namespace vk {

class TabBarItem;

// The app window's root: the four tabs. It is its own tab bar delegate:
// every tap on a tab records the tab's analytics event, and a tap on the
// dial tab shows or hides the dial screen's keypad (see GlobalData).
class MainTabBarViewController : public BaseTabBarViewController, public TabBarControllerDelegate {
public:
    enum Tab : size_t { DialTab = 0, MallTab = 1, ShareTab = 2, EarnTab = 3 };
    static constexpr size_t kTabCount = 4;

    struct TabInfo {
        const char* title;
        const char* imageName;
        const char* selectedImageName;
        const char* analyticsEvent;  // recorded on every selection of the tab
    };
    static const std::array<TabInfo, kTabCount>& tabInfo();
    // A tab bar item with the tab's title and its two images.
    static std::shared_ptr<TabBarItem> makeTabBarItem(Tab tab);

    // Sets GlobalData's ShowingKeyboardView.
    MainTabBarViewController();

    void viewDidLoad() override;

    // Every tap on a tab, also on the one already selected:
    // - the dial tab: when the dial screen (the top screen of the tab) shows
    //   its match list, its keypad gets hidden = ShowingKeyboardView and the
    //   flag is inverted; when the list is hidden (or no dial screen is
    //   there) the flag becomes YES;
    // - any other tab inverts the flag;
    // then the tab's analytics event is recorded.
    void didSelect(TabBarController& tabs, ViewController& controller) override;
};

} // namespace vk
