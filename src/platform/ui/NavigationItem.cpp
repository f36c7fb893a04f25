/*
 * Setters for what the navigation bar shows for one controller; each stores its value and then
 * calls the change handler, if one is set, so the bar can redraw. setTitle and setHidesBackButton
 * skip the call when the value is unchanged, and the others always notify.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/View.h"

namespace vk {

void NavigationItem::setTitle(std::string title) {
    if (title == title_) return;
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItems(Items items) {
    left_ = std::move(items);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    // A null item clears the left items rather than storing a list that holds null.
    setLeftBarButtonItems(item ? Items{std::move(item)} : Items{});
}

void NavigationItem::setRightBarButtonItems(Items items) {
    right_ = std::move(items);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    setRightBarButtonItems(item ? Items{std::move(item)} : Items{});
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    back_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    if (hides == hidesBack_) return;
    hidesBack_ = hides;
    changed();
}

void NavigationItem::changed() {
    if (changed_) changed_();
}

} // namespace vk
