/*
 * Registers the login routes and keeps the navigation bar hidden over the login root but shown
 * over the forms pushed above it. The constructor puts a new LogInViewController at the root of
 * the stack. registerAsLoginScreens installs factories for the plain and back-button login routes
 * and for a change-password form. viewDidLoad makes the controller its own delegate, so willShow
 * runs on every later push and pop, and then applies willShow once by hand to the root that is
 * already showing.
 */
#include "account/LogInNaviViewController.h"

#include "account/LogInViewController.h"
#include "account/UserPwdViewController.h"
#include "wiring/ScreenRegistry.h"

namespace vk {

// One loop registers two factories: false gives Route::Login and true gives
// Route::LoginWithBackItem. Each call of a factory builds a fresh controller with the flag
// captured by value.
void LogInNaviViewController::registerAsLoginScreens() {
    for (bool backItem : {false, true}) {
        ScreenRegistry::add(backItem ? Route::LoginWithBackItem : Route::Login, [backItem] {
            auto login = ViewController::make<LogInNaviViewController>();
            login->setShowBackItem(backItem);
            return std::shared_ptr<ViewController>(login);
        });
    }
    ScreenRegistry::add(Route::PasswordForm, [] {
        auto form = ViewController::make<UserPwdViewController>();
        form->setVcType(UserPwdForm::kChangePassword);
        // The form is wrapped in a plain BaseNavigationController, not in this class, so the
        // bar-hiding rule in willShow does not apply to it.
        return std::shared_ptr<ViewController>(ViewController::make<BaseNavigationController>(form));
    });
}

LogInNaviViewController::LogInNaviViewController()
    : BaseNavigationController(ViewController::make<LogInViewController>()) {}

LogInNaviViewController::~LogInNaviViewController() = default;

std::shared_ptr<LogInViewController> LogInNaviViewController::logInViewController() const {
    const auto& stack = viewControllers();
    // Null when the stack is empty or when its first entry is not a LogInViewController.
    return stack.empty() ? nullptr : std::dynamic_pointer_cast<LogInViewController>(stack.front());
}

void LogInNaviViewController::setShowBackItem(bool show) {
    showBackItem_ = show;
    if (auto login = logInViewController()) login->setShowBackItem(show);
}

void LogInNaviViewController::viewDidLoad() {
    BaseNavigationController::viewDidLoad();
    // The back swipe is part of every navigation controller here and needs
    // no delegate; this controller hears its own stack changes.
    auto self = std::static_pointer_cast<LogInNaviViewController>(shared_from_this());
    // Held as a weak pointer, so the controller's link to itself as delegate does not keep it
    // alive.
    setDelegate(std::weak_ptr<NavigationControllerDelegate>(self));
    // The root was in place before the delegate: apply the rule to it now.
    if (ViewController* top = topViewController()) willShow(*this, *top, false);
}

void LogInNaviViewController::willShow(NavigationController& navigation, ViewController& controller,
                                       bool animated) {
    if (dynamic_cast<LogInViewController*>(&controller)) {
        // Hiding follows the transition's animation. Bringing the bar back over other screens is
        // never animated, and happens only when the bar is hidden.
        navigation.setNavigationBarHidden(true, animated);
    } else if (navigation.isNavigationBarHidden()) {
        navigation.setNavigationBarHidden(false, false);
    }
}

} // namespace vk
