/*
 * Keeps the colour and draws the header's single line on each draw; changing the colour requests a
 * redraw.
 */
#include "widgets/RealLineView.h"

#include "platform/render/Painter.h"

namespace vk {

RealLineView::RealLineView(const Rect& frame, Color lineColor) : View(frame), lineColor_(lineColor) {
    setBackgroundColor(Color::clear());
}

void RealLineView::setLineColor(Color color) {
    lineColor_ = color;
    setNeedsDisplay();
}

void RealLineView::draw(Painter& painter, const Rect& bounds) {
    const Point origin{bounds.x, bounds.y};
    // A square view counts as horizontal: a 10 x 10 view strokes its top edge 10 points thick.
    if (bounds.width >= bounds.height)
        painter.drawLine(origin, {bounds.x + bounds.width, bounds.y}, lineColor_, bounds.height);
    else
        painter.drawLine(origin, {bounds.x, bounds.y + bounds.height}, lineColor_, bounds.width);
}

} // namespace vk
