/*
 * Fills its bounds with a vertical gradient from the top colour to the bottom colour, on a clear
 * background.
 */
#include "platform/ui/GradientView.h"

#include "platform/render/Painter.h"

namespace vk {

GradientView::GradientView(const Rect& frame, Color top, Color bottom) : View(frame), top_(top), bottom_(bottom) {
    setBackgroundColor(Color::clear());
}

void GradientView::draw(Painter& painter, const Rect& bounds) { painter.fillVerticalGradient(bounds, top_, bottom_); }

} // namespace vk
