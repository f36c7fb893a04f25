/*
 * Draws the placeholder beneath the text view's own drawing while the text is empty.
 */
#include "platform/ui/PlaceholderTextView.h"

#include "platform/render/Painter.h"

namespace vk {

void PlaceholderTextView::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void PlaceholderTextView::setPlaceholderColor(Color color) {
    placeholderColor_ = color;
    setNeedsDisplay();
}

std::string PlaceholderTextView::displayedText() const {
    // An empty placeholder makes this empty too.
    return text().empty() ? placeholder_ : text();
}

void PlaceholderTextView::draw(Painter& painter, const Rect& bounds) {
    if (isShowingPlaceholder()) {
        // The placeholder is laid out within the text insets and clipped to the bounds; nothing is
        // drawn when the insets leave no room.
        Rect area = bounds.inset(textInsets());
        if (area.width > 0 && area.height > 0) {
            auto layout = TextLayout::make(placeholder_, style(placeholderColor_), area.width);
            painter.save();
            painter.clip(bounds);
            painter.drawText(*layout, {area.x, area.y});
            painter.restore();
        }
    }
    TextView::draw(painter, bounds);
}

} // namespace vk
