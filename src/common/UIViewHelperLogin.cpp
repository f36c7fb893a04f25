// The login presenter and the login gate of UIViewHelper.
#include <memory>
#include <utility>

#include "common/AppWindow.h"
#include "common/UIViewHelper.h"
#include "model/UserGlobal.h"
#include "platform/core/Log.h"
#include "platform/ui/ViewController.h"

namespace vk {

namespace {

// Empty until setLoginScreensFactory runs; until then showing login only logs a warning.
UIViewHelper::LoginScreensFactory& loginScreensFactory() {
    static UIViewHelper::LoginScreensFactory factory;
    return factory;
}

UIViewHelper::PasswordFormFactory& passwordFormFactory() {
    static UIViewHelper::PasswordFormFactory factory;
    return factory;
}

} // namespace

void UIViewHelper::setLoginScreensFactory(LoginScreensFactory factory) { loginScreensFactory() = std::move(factory); }

void UIViewHelper::setPasswordFormFactory(PasswordFormFactory factory) { passwordFormFactory() = std::move(factory); }

// Presents animated from the app window's root; completion is not called when there is no root or
// no login screen.
void UIViewHelper::showLoginViewControllerWithShowBackItem(bool showBackItem, Block completion) {
    ViewController* root = AppWindow::rootController();
    if (!root) {
        log::warning("login: no app window to present the login screens from");
        return;
    }
    const auto& factory = loginScreensFactory();
    auto login = factory ? factory(showBackItem) : nullptr;
    if (!login) {
        log::warning("login: no login screens to present");
        return;
    }
    root->present(login, true, std::move(completion));
}

void UIViewHelper::showLoginViewControllerWithCompletion(Block completion) {
    showLoginViewControllerWithShowBackItem(true, std::move(completion));
}

// Dismisses whatever the root presents; without a root, completion still runs at once.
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
    const auto& factory = passwordFormFactory();
    auto form = factory ? factory() : nullptr;
    if (!form) {
        log::warning("password form: none to present");
        return;
    }
    root->present(form, true, std::move(completion));
}

// The answer is read after the action runs, so an action that logs out changes it. A user who is
// not logged in gets false, since login is only presented. When logged in, completion is dropped.
bool UIViewHelper::needLoginFunctionWithAction(Block action, Block completion) {
    if (UserGlobal::sharedUserGlobal().getIsLogin()) {
        if (action) action();
    } else {
        // This path always shows the back item.
        showLoginViewControllerWithCompletion(std::move(completion));
    }
    return UserGlobal::sharedUserGlobal().getIsLogin();
}

} // namespace vk
