#pragma once

#include <memory>

namespace vk {

class AlertView;

// The screens' side of the request road (AppHooks::RoadScreens): the
// reachability toasts as the app's short messages, the one session-expiry
// alert, and, when the session has ended, closing what the app window's
// root presents, taking every tab back to its first screen (nothing of the
// gone account stays on screen) and then the login screens, with their back
// item, over whatever tab is in front. The app delegate installs it at
// launch. Main thread.
struct SessionScreens {
    // Installs the hooks; a session-expiry alert of an earlier install goes.
    static void install();
    // Removes the hooks (and a standing alert).
    static void uninstall();
    // The session-expiry alert while it stands; nullptr otherwise.
    static std::shared_ptr<AlertView> expiryAlert();
};

} // namespace vk
