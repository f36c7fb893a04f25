/*
 * Connects NetworkHelper's screen hooks to the UI. Warnings become toasts, session expiry raises a
 * single alert held in a static, and closing screens dismisses the root's presented chain from the
 * top down without animation. install and uninstall both drop a standing alert before swapping the
 * hooks.
 */
#include "common/SessionScreens.h"

#include <utility>

#include "common/AppWindow.h"
#include "common/UIViewHelper.h"
#include "platform/core/Queue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "service/NetworkHelper.h"

namespace vk {

namespace {

using Done = NetworkHelper::Done;

std::shared_ptr<AlertView>& standingAlert() {
    static std::shared_ptr<AlertView> alert;
    return alert;
}

void dropAlert() {
    // The slot is emptied before dismiss runs, so the alert is no longer standing by then.
    if (auto alert = std::exchange(standingAlert(), nullptr)) alert->dismiss();
}

void showExpiryAlert(const std::string& message, const std::string& button, Done confirmed) {
    auto& alert = standingAlert();
    // Only the first call's message, button and confirmation are kept; a repeat while the alert
    // stands only shows it again if it is hidden.
    if (!alert) {
        alert = std::make_shared<AlertView>("", message, button);
        alert->setHandler([confirmed = std::move(confirmed)](int buttonIndex) {
            // Only button 0 clears the standing alert and runs the confirmation.
            if (buttonIndex != 0) return;
            standingAlert().reset();
            if (confirmed) confirmed();
        });
    }
    if (alert->isVisible()) return;
    alert->show();
}

// Dismisses `top` without animation and goes on with what presented it,
// until `top` is `root`; then runs `done`. Stops quietly when a controller
// has gone.
void closeDownTo(std::weak_ptr<ViewController> root, std::weak_ptr<ViewController> top, Done done) {
    auto topController = top.lock();
    if (!topController) return;
    if (topController == root.lock()) {
        if (done) done();
        return;
    }
    std::weak_ptr<ViewController> next;
    if (ViewController* presenting = topController->presentingViewController()) next = presenting->weakSelf();
    // Each step continues from the dismiss completion, so one screen is gone before the next goes.
    // If root presents A and A presents B, B is dismissed, then A, then root is reached and done
    // runs.
    topController->dismiss(false, [root, next, done = std::move(done)] { closeDownTo(root, next, done); });
}

void closePresentedScreens(Done done) {
    ViewController* root = AppWindow::rootController();
    if (!root) {
        // No screen to close: what follows still happens.
        Queue::main().async(std::move(done));
        return;
    }
    ViewController* top = root;
    while (ViewController* presented = top->presentedViewController()) top = presented;
    // Weak pointers let a controller freed before the deferred walk end it quietly; done runs
    // later in both branches.
    Queue::main().async([root = root->weakSelf(), top = top->weakSelf(), done = std::move(done)] {
        closeDownTo(root, top, done);
    });
}

} // namespace

void SessionScreens::install() {
    dropAlert();
    NetworkHelper::ScreenHooks hooks;
    hooks.toast = [](const std::string& text) { UIViewHelper::showWarningWithStatus(text); };
    hooks.expiryAlert = showExpiryAlert;
    hooks.closeScreens = closePresentedScreens;
    NetworkHelper::setScreenHooks(std::move(hooks));
}

void SessionScreens::uninstall() {
    dropAlert();
    NetworkHelper::setScreenHooks({});
}

std::shared_ptr<AlertView> SessionScreens::expiryAlert() { return standingAlert(); }

} // namespace vk
