#pragma once

#include <memory>

#include "screens/BaseNavigationController.h"

namespace vk {

class LogInViewController;

// The login screens: a navigation controller whose one root is a new login
// screen. The bar hides while the login screen shows and comes back for the
// forms pushed from it.
class LogInNaviViewController : public BaseNavigationController, public NavigationControllerDelegate {
public:
    // Makes these the login screens that UIViewHelper presents (at launch).
    static void registerAsLoginScreens();

    LogInNaviViewController();
    ~LogInNaviViewController() override;

    // Stores the flag and hands it to the login screen (whose view loads).
    void setShowBackItem(bool show);
    bool showBackItem() const { return showBackItem_; }

    // The root login screen.
    std::shared_ptr<LogInViewController> logInViewController() const;

    void viewDidLoad() override;

    // NavigationControllerDelegate: no bar over the login screen (hidden as
    // the transition goes), the bar back at once over anything else.
    void willShow(NavigationController& navigation, ViewController& controller, bool animated) override;

private:
    bool showBackItem_ = false;
};

} // namespace vk
