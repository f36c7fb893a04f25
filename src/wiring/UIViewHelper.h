#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vk {

class View;
class ViewController;

// The app's short messages, spinners, tap-to-reload placeholder, login
// presenter and login gate. Holds no state; main thread only.
struct UIViewHelper {
    using Block = std::function<void()>;

    // Seconds a text message stays.
    static constexpr double kMessageSeconds = 2.5;
    // The tag of the failure placeholder in the view it covers.
    static constexpr int kRefreshViewTag = 202020;

    // The key-window HUD: hides the one showing (animated), shows `text` in
    // the details label (17-point system font), a spinner when `showLoading`,
    // hidden after 2.5 s when `canHide`.
    static void showProgressHud(const std::string& text, bool showLoading, bool canHide);
    static void showSuccessWithStatus(const std::string& text);
    static void showErrorWithStatus(const std::string& text);
    static void showWarningWithStatus(const std::string& text);
    // The code is not shown. A reply that ended the login
    // (service_failure::kSessionEndedCode) shows nothing: the session-expiry
    // alert speaks for it.
    static void showProgressHudWithFailText(const std::string& text, long long responseType);
    // Nothing at all for a test user.
    static void showGetMoneySuccessWithStatus(const std::string& text);
    static void showProgressLoading();
    static void hideProgressHud();

    // The HUD of one view: hides that view's HUD (not animated) first.
    static void showProgressHudInView(View& view, const std::string& labelText,
                                      const std::string& detailsLabel, bool showLoading, bool canHide);
    static void showProgressLoadingInView(View& view);
    static void hideProgressHudInView(View& view);

    // A white tap-to-reload cover over `view` with the named image above
    // the middle and the text below it; `block` (may be empty) runs on a tap.
    static void showRefreshViewInView(View& view, const std::string& iconName, const std::string& text,
                                      Block block);
    static void removeRefreshViewFromView(View& view);

    // Login presenter: the login screens (Screen::Login or
    // Screen::LoginWithBackItem of the screen registry), modally, from the
    // app window's root controller; the completion runs once the
    // presentation is done.
    static void showLoginViewControllerWithShowBackItem(bool showBackItem, Block completion);
    static void showLoginViewControllerWithCompletion(Block completion);
    // Dismisses, animated, what the app window's root controller presents.
    static void dismissLoginViewControllerWithCompletion(Block completion);
    // The login gate: runs `action` at once while logged in, else presents
    // the login screens (the action is dropped). Returns whether logged in.
    static bool needLoginFunctionWithAction(Block action, Block completion);
    // The change-password form in a navigation controller of its own,
    // modally from the app window's root controller.
    static void showUserPwdControllerWithCompletion(Block completion);
};

} // namespace vk
