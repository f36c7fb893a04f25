#include "wiring/SessionScreens.h"

#include <utility>

#include "platform/core/Queue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "service/AppHooks.h"
#include "wiring/AppWindow.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

using Done = AppHooks::Done;

std::shared_ptr<AlertView>& standingAlert() {
    static std::shared_ptr<AlertView> alert;
    return alert;
}

void dropAlert() {
    if (auto alert = std::exchange(standingAlert(), nullptr)) alert->dismiss();
}

void showExpiryAlert(const std::string& message, const std::string& button, Done confirmed) {
    auto& alert = standingAlert();
    if (!alert) {
        alert = std::make_shared<AlertView>("", message, button);
        alert->setHandler([confirmed = std::move(confirmed)](int buttonIndex) {
            if (buttonIndex != 0) return;
            standingAlert().reset();
            if (confirmed) confirmed();
        });
    }
    if (alert->isVisible()) return;
    alert->show();
}

// Takes the navigation stack of `root` (or of each of its tabs) back to its
// first screen, without animation.
void popToFirstScreens(ViewController& root) {
    if (auto* navigation = dynamic_cast<NavigationController*>(&root)) navigation->popToRoot(false);
    if (auto* tabs = dynamic_cast<TabBarController*>(&root)) {
        for (const auto& tab : tabs->viewControllers())
            if (auto* navigation = dynamic_cast<NavigationController*>(tab.get())) navigation->popToRoot(false);
    }
}

// Dismisses `top` without animation and goes on with what presented it,
// until `top` is `root`, whose stacks go back to their first screens; then
// runs `done`. Stops quietly when a controller has gone.
void closeDownTo(std::weak_ptr<ViewController> root, std::weak_ptr<ViewController> top, Done done) {
    auto topController = top.lock();
    if (!topController) return;
    if (topController == root.lock()) {
        popToFirstScreens(*topController);
        if (done) done();
        return;
    }
    std::weak_ptr<ViewController> next;
    if (ViewController* presenting = topController->presentingViewController()) next = presenting->weakSelf();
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
    Queue::main().async([root = root->weakSelf(), top = top->weakSelf(), done = std::move(done)] {
        closeDownTo(root, top, done);
    });
}

// On the turn after the logout was announced, so that a screen that shows a
// visitor its own login screens (the dial screen, without a back item) has
// done so; screens presented by then stay as they are.
void showLoginScreens() {
    Queue::main().after(0, [] {
        ViewController* root = AppWindow::rootController();
        if (!root || root->presentedViewController()) return;
        UIViewHelper::showLoginViewControllerWithCompletion(nullptr);
    });
}

} // namespace

void SessionScreens::install() {
    dropAlert();
    AppHooks::RoadScreens screens;
    screens.toast = [](const std::string& text) { UIViewHelper::showWarningWithStatus(text); };
    screens.expiryAlert = showExpiryAlert;
    screens.closeScreens = closePresentedScreens;
    screens.showLogin = showLoginScreens;
    AppHooks::installRoadScreens(std::move(screens));
}

void SessionScreens::uninstall() {
    dropAlert();
    AppHooks::installRoadScreens({});
}

std::shared_ptr<AlertView> SessionScreens::expiryAlert() { return standingAlert(); }

} // namespace vk
