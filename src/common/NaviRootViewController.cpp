/*
 * Puts a personal-centre button on the right of a tab's root screen. Tapping it asks a
 * process-wide factory, set at start-up, for a new screen and pushes it onto this controller's
 * navigation stack.
 */
#include "common/NaviRootViewController.h"

#include "platform/render/AssetCatalog.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace vk {

namespace {
NaviRootViewController::Factory& personalCenterFactory() {
    static NaviRootViewController::Factory factory;
    return factory;
}
} // namespace

NaviRootViewController::NaviRootViewController() {
    auto item = BarButtonItem::withImage(AssetCatalog::shared().image("chat_user_detail_n"), BarButtonItem::Style::Plain);
    // The item lives in this controller's navigation item: hold it weakly.
    item->setAction([this] { settingClicked(); });
    navigationItem().setRightBarButtonItem(item);
}

void NaviRootViewController::settingClicked() {
    auto& factory = personalCenterFactory();
    NavigationController* navigation = navigationController();
    // Nothing happens without a factory or outside a navigation controller; a factory that returns
    // null pushes nothing.
    if (!factory || !navigation) return;
    if (auto screen = factory()) navigation->push(std::move(screen), true);
}

void NaviRootViewController::setPersonalCenterFactory(Factory factory) { personalCenterFactory() = std::move(factory); }

} // namespace vk
