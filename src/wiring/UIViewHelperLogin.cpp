// The login presenter and the login gate of UIViewHelper.
#include <memory>
#include <utility>

#include "model/UserGlobal.h"
#include "platform/core/Log.h"
#include "platform/ui/ViewController.h"
#include "wiring/AppWindow.h"
#include "wiring/ScreenRegistry.h"
#include "wiring/UIViewHelper.h"

namespace vk {

// If there is no root controller, or the registry yields no screen, it returns without presenting
// and the completion never runs.
void UIViewHelper::showLoginViewControllerWithShowBackItem(bool showBackItem, Block completion) {
    ViewController* root = AppWindow::rootController();
    if (!root) {
        log::warning("login: no app window to present the login screens from");
        return;
    }
    auto login = ScreenRegistry::make(showBackItem ? Route::LoginWithBackItem : Route::Login);
    if (!login) return;
    root->present(login, true, std::move(completion));
}

void UIViewHelper::showLoginViewControllerWithCompletion(Block completion) {
    showLoginViewControllerWithShowBackItem(true, std::move(completion));
}

// Unlike the presenters, a missing root still runs the completion at once, so callers waiting on
// the dismissal carry on.
void UIViewHelper::dismissLoginViewControllerWithCompletion(Block completion) {
    ViewController* root = AppWindow::rootController();
    if (!root) {
        if (completion) completion();
        return;
    }
    root->dismiss(true, std::move(completion));
}

void UIViewHelper::showUserPwdControllerWithCompletion(Block completion) {
    ViewController* root = AppWindow::rootController();
    if (!root) {
        log::warning("password form: no app window to present it from");
        return;
    }
    auto form = ScreenRegistry::make(Route::PasswordForm);
    if (!form) return;
    root->present(form, true, std::move(completion));
}

// The result is read after the action runs, so an action that logs out makes it return false. When
// logged out, the completion goes to the presenter and runs once the login screens have appeared.
bool UIViewHelper::needLoginFunctionWithAction(Block action, Block completion) {
    if (UserGlobal::sharedUserGlobal().getIsLogin()) {
        if (action) action();
    } else {
        showLoginViewControllerWithCompletion(std::move(completion));
    }
    return UserGlobal::sharedUserGlobal().getIsLogin();
}

} // namespace vk
