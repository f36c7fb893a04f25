/*
 * Holds a page count and a current page kept in range, draws one dot per page with the dots
 * centred as a group in the bounds, and turns a tap on either side of the current dot into a
 * one-page step.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/render/Painter.h"

namespace vk {

PageControl::PageControl() = default;
PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
    // Negative counts become 0, and the current page is clamped again to fit the new count.
    pages_ = std::max(0, pages);
    setCurrentPage(current_);
}

void PageControl::setCurrentPage(int page) {
    current_ = pages_ == 0 ? 0 : std::clamp(page, 0, pages_ - 1);
    setNeedsDisplay();
}

void PageControl::setPageIndicatorColor(Color color) {
    dotColor_ = color;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorColor(Color color) {
    currentColor_ = color;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
}

bool PageControl::showsDots() const { return pages_ > 0 && !(hidesForSinglePage_ && pages_ == 1); }

Size PageControl::sizeForNumberOfPages(int pages) {
    if (pages <= 0) return {0, dotSize};
    return {pages * dotSize + (pages - 1) * dotSpacing, dotSize};
}

Rect PageControl::dotRect(int page, const Rect& b) const {
    double total = sizeForNumberOfPages(pages_).width;
    // With 3 pages the row is 3 × 7 + 2 × 9 = 39 wide, so in bounds centred at x = 100, page 0
    // starts at 80.5 and page 1 at 96.5.
    double x = b.midX() - total / 2 + page * (dotSize + dotSpacing);
    return {x, b.midY() - dotSize / 2, dotSize, dotSize};
}

Size PageControl::sizeThatFits(Size size) const {
    (void)size;
    Size s = sizeForNumberOfPages(pages_);
    // Adds 30 points of height to the dot row; the offered size is ignored.
    return {s.width, s.height + 30};
}

void PageControl::draw(Painter& painter, const Rect& bounds) {
    if (!showsDots()) return;
    for (int i = 0; i < pages_; ++i) painter.fillEllipse(dotRect(i, bounds), i == current_ ? currentColor_ : dotColor_);
}

void PageControl::didTouchUpInside(const Touch& touch) {
    // Keeps the control alive, when a shared pointer owns it, while the actions sent below run.
    auto keep = weak_from_this().lock();
    if (showsDots()) {
        Point p = touch.locationIn(this);
        Rect dot = dotRect(current_, bounds());
        int target = current_;
        if (p.x < dot.x) target = current_ - 1;
        else if (p.x > dot.maxX()) target = current_ + 1;
        target = std::clamp(target, 0, pages_ - 1);
        if (target != current_) {
            setCurrentPage(target);
            sendActions(ControlEvent::ValueChanged);
        }
    }
    Control::didTouchUpInside(touch);
}

} // namespace vk
