/*
 * Builds failure callbacks for a screen that hide the screen's spinner, show the failure message
 * and run `then`. The two builders differ only in which steps the screen's scope guards.
 */
#include "wiring/CommandFailure.h"

#include "platform/ui/Scope.h"
#include "platform/ui/ViewController.h"
#include "wiring/UIViewHelper.h"

namespace vk {

BaseModuleData::FailureBlock commandFailure(ViewController& screen, std::function<void()> then) {
    return screen.scope().guard(
        [&screen, then = std::move(then)](const std::string& message, std::int32_t code) {
            if (auto* root = screen.viewIfLoaded()) UIViewHelper::hideProgressHudInView(*root);
            UIViewHelper::showProgressHudWithFailText(message, code);
            if (then) then();
        });
}

BaseModuleData::FailureBlock errandFailure(ViewController& screen, std::function<void()> then) {
    std::function<void()> hideSpinner = screen.scope().guard([&screen] {
        if (auto* root = screen.viewIfLoaded()) UIViewHelper::hideProgressHudInView(*root);
    });
    std::function<void()> onScreen;
    if (then) onScreen = screen.scope().guard(std::move(then));
    // The returned block is not guarded, so the message shows even after the screen has gone,
    // while the guarded spinner hide and `then` do nothing.
    return [hideSpinner = std::move(hideSpinner), onScreen = std::move(onScreen)](const std::string& message,
                                                                                 std::int32_t code) {
        hideSpinner();
        UIViewHelper::showProgressHudWithFailText(message, code);
        if (onScreen) onScreen();
    };
}

} // namespace vk
