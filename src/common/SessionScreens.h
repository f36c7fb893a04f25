#pragma once

#include <memory>

namespace vk {

class AlertView;

// The screens' side of the request road (NetworkHelper::ScreenHooks): the
// reachability toasts as the app's short messages, the one session-expiry
// alert, and closing what the app window's root presents when the session
// ends. The app delegate installs it at launch. Main thread.
struct SessionScreens {
    // Installs the hooks; a session-expiry alert of an earlier install goes.
    static void install();
    // Removes the hooks (and a standing alert).
    static void uninstall();
    // The session-expiry alert while it stands; nullptr otherwise.
    static std::shared_ptr<AlertView> expiryAlert();
};

} // namespace vk
