#include "widgets/LineView.h"

#include "platform/render/Painter.h"

namespace vk {

LineView::LineView(const Rect& frame, std::optional<Color> color) : View(frame), lineColor_(color) {}

void LineView::setLineColor(std::optional<Color> color) {
    lineColor_ = color;
    setNeedsDisplay();
}

void LineView::draw(Painter& painter, const Rect& bounds) {
    // One stroke from the origin, as wide as the view, along the top edge or
    // the left edge; the view's bounds cut it.
    const Point from{bounds.x, bounds.y};
    const bool horizontal = bounds.width >= bounds.height;
    const Point to = horizontal ? Point{bounds.x + bounds.width, bounds.y} : Point{bounds.x, bounds.y + bounds.height};
    if (bounds.width <= 0) return;
    painter.save();
    painter.clip(bounds);
    painter.drawLine(from, to, effectiveColor(), bounds.width);
    painter.restore();
}

} // namespace vk
