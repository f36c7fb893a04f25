// The login presenter and the login gate of UIViewHelper.
#include <memory>

#include "account/LogInNaviViewController.h"
#include "account/UserPwdViewController.h"
#include "common/BaseNavigationController.h"
#include "common/UIViewHelper.h"
#include "model/UserGlobal.h"
#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace vk {

namespace {

// The root controller of the app's own window: the front-most shown window
// at the normal level that has a root controller. The key window is not
// asked: while an alert shows, its window is key and has no root.
ViewController* appRootController() {
    const auto& windows = Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Window& window = **it;
        if (window.level() == Window::LevelNormal && window.rootViewController()) return window.rootViewController();
    }
    return nullptr;
}

} // namespace

void UIViewHelper::showLoginViewControllerWithShowBackItem(bool showBackItem, Block completion) {
    ViewController* root = appRootController();
    if (!root) {
        log::warning("login: no app window to present the login screens from");
        return;
    }
    auto login = ViewController::make<LogInNaviViewController>();
    login->setShowBackItem(showBackItem);
    root->present(login, true, std::move(completion));
}

void UIViewHelper::showLoginViewControllerWithCompletion(Block completion) {
    showLoginViewControllerWithShowBackItem(true, std::move(completion));
}

void UIViewHelper::dismissLoginViewControllerWithCompletion(Block completion) {
    ViewController* root = appRootController();
    if (!root) {
        if (completion) completion();
        return;
    }
    root->dismiss(true, std::move(completion));
}

void UIViewHelper::showUserPwdControllerWithCompletion(Block completion) {
    ViewController* root = appRootController();
    if (!root) {
        log::warning("password form: no app window to present it from");
        return;
    }
    auto form = ViewController::make<UserPwdViewController>();
    form->setVcType(UserPwdForm::kChangePassword);
    root->present(ViewController::make<BaseNavigationController>(form), true, std::move(completion));
}

bool UIViewHelper::needLoginFunctionWithAction(Block action, Block completion) {
    if (UserGlobal::sharedUserGlobal().getIsLogin()) {
        if (action) action();
    } else {
        showLoginViewControllerWithCompletion(std::move(completion));
    }
    return UserGlobal::sharedUserGlobal().getIsLogin();
}

} // namespace vk
