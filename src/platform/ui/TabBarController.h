#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace vk {

class TabBar;
class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    // Asked on every tap on a tab; false leaves the selection as it is.
    virtual bool shouldSelect(TabBarController& tabs, ViewController& controller) {
        (void)tabs, (void)controller;
        return true;
    }
    // Told after every tap that was allowed, also a tap on the selected tab.
    virtual void didSelect(TabBarController& tabs, ViewController& controller) { (void)tabs, (void)controller; }
};

// Tabs of controllers with a tab bar at the bottom; the selected one's view
// fills the rest. The bar hides while the selected navigation controller
// shows a controller pushed with hidesBottomBarWhenPushed.
class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;

    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }

    size_t selectedIndex() const { return selected_; }
    // Selects without asking or telling the delegate (as code does).
    void setSelectedIndex(size_t index);
    ViewController* selectedViewController() const;

    TabBar& tabBar() { return *bar_; }
    // Takes the children's tab bar items again.
    void reloadTabBarItems();
    bool isTabBarHidden() const;
    // Shows or hides the bar for the selected controller as it is now.
    void updateTabBarVisibility();

    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The frame the selected controller's view gets.
    Rect contentFrame() const;

    void loadView() override;

protected:
    std::vector<ViewController*> childrenForAppearance() const override;

private:
    friend class TabBarContainerView;
    void tapped(size_t index);
    void select(size_t index);
    void layoutContent();

    std::vector<std::shared_ptr<ViewController>> tabs_;
    size_t selected_ = 0;
    std::shared_ptr<TabBar> bar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

} // namespace vk
