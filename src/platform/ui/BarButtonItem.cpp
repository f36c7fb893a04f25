/*
 * Builds bar items through four factories, each setting only its own fields and leaving the rest
 * at their defaults. Each setter stores its value and then calls the change handler the bar
 * installs, so the bar can redo its layout; setAction does not notify. trigger runs the action
 * through a copy, so the action may replace or clear itself while it runs.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/render/Image.h"
#include "platform/ui/View.h"

namespace vk {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Style style, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<Image> image, Style style, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
    auto item = std::make_shared<BarButtonItem>();
    // A fixed space carries no title, image or action; its width is its only content.
    item->fixedSpace_ = true;
    item->width_ = width;
    return item;
}

void BarButtonItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void BarButtonItem::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    changed();
}

void BarButtonItem::setWidth(double width) {
    width_ = width;
    changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

void BarButtonItem::trigger() {
    // A disabled item, or one without an action, ignores the tap.
    if (!enabled_ || !action_) return;
    auto action = action_;  // the action may replace itself
    action();
}

void BarButtonItem::changed() {
    // Until a bar installs a handler, changes go unreported.
    if (changed_) changed_();
}

} // namespace vk
