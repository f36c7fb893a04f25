/*
 * Gives a tab's root screen a right bar item whose tap pushes the personal centre screen made by
 * the screen registry.
 */
#include "screens/NaviRootViewController.h"

#include "platform/render/AssetCatalog.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "wiring/ScreenRegistry.h"

namespace vk {

NaviRootViewController::NaviRootViewController() {
    auto item = BarButtonItem::withImage(AssetCatalog::shared().image("chat_user_detail_n"), BarButtonItem::Style::Plain);
    // The item lives in this controller's navigation item: hold it weakly.
    item->setAction([this] { settingClicked(); });
    // Set in the constructor, so the item is in place before the screen is first shown.
    navigationItem().setRightBarButtonItem(item);
}

void NaviRootViewController::settingClicked() {
    NavigationController* navigation = navigationController();
    // Without a navigation controller there is nothing to push onto, so the tap does nothing.
    if (!navigation) return;
    // The registry may return no screen for the route; then nothing is pushed.
    if (auto screen = ScreenRegistry::make(Route::PersonalCenter)) navigation->push(std::move(screen), true);
}

} // namespace vk
