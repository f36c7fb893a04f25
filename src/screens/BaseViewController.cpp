/*
 * Sets the shared layout, background and creation order for the app's screens, and offers a
 * default account fetch that reports only failures.
 */
#include "screens/BaseViewController.h"

#include "platform/render/Color.h"
#include "platform/ui/Scope.h"
#include "platform/ui/View.h"
#include "service/UserModuleData.h"
#include "widgets/Theme.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {
} // namespace

BaseViewController::BaseViewController() {
    setExtendedLayoutIncludesOpaqueBars(false);
    setEdgesForExtendedLayout(EdgeLeft | EdgeBottom | EdgeRight);
}

// The base load runs first so view() exists before the background and the three hooks; subclasses
// then build in the order fields, views, events.
void BaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Theme::screenBackground());
    createFields();
    createViews();
    createEvents();
}

void BaseViewController::requestAccountInfo() {
    // The request is held by the screen's scope; a success is ignored, and a failure shows its
    // message and code in a progress hud.
    scope().keep(UserModuleData::requestAccountInfo(
        nullptr, [](const UserModel&) {},
        [](const std::string& message, std::int32_t code) {
            UIViewHelper::showProgressHudWithFailText(message, code);
        }));
}

} // namespace vk
