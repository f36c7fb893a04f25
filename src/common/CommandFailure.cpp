/*
 * Builds the failure block a screen hands to a command. The block is guarded by the screen's
 * scope; it hides the spinner, shows the message, then runs the follow-up.
 */
#include "common/CommandFailure.h"

#include "common/UIViewHelper.h"
#include "platform/ui/Scope.h"
#include "platform/ui/ViewController.h"

namespace vk {

BaseModuleData::FailureBlock commandFailure(ViewController& screen, std::function<void()> then) {
    return screen.scope().guard(
        [&screen, then = std::move(then)](const std::string& message, std::int32_t code) {
            // A view that never loaded has no spinner to hide, so it is not loaded just for this.
            if (auto* root = screen.viewIfLoaded()) UIViewHelper::hideProgressHudInView(*root);
            UIViewHelper::showProgressHudWithFailText(message, code);
            if (then) then();
        });
}

} // namespace vk
