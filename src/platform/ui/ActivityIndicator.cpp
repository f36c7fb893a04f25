/*
 * Draws a twelve-spoke spinner whose brightest spoke is worked out from the clock at draw time
 * rather than stored. startAnimating records the start time and schedules a repeating timer that
 * only asks for redraws; leadingSpoke turns the elapsed time into a spoke index, and draw fades
 * every other spoke by how far it trails that one. stopAnimating drops the timer, so leadingSpoke
 * falls back to 0, and hides the view when hidesWhenStopped is set.
 */
#include "platform/ui/ActivityIndicator.h"

#include <cmath>
#include <numbers>
#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/render/Painter.h"

namespace vk {

namespace {
Color styleColor(ActivityIndicator::Style style) {
    return style == ActivityIndicator::Style::Gray ? Color::gray() : Color::whiteColor();
}
} // namespace

ActivityIndicator::ActivityIndicator(Style style)
    : View(Rect{0, 0, sideFor(style), sideFor(style)}), style_(style), color_(styleColor(style)) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

double ActivityIndicator::sideFor(Style style) { return style == Style::WhiteLarge ? 37 : 20; }

void ActivityIndicator::setStyle(Style style) {
    style_ = style;
    color_ = styleColor(style);
    setNeedsDisplay();
}

void ActivityIndicator::setColor(Color color) {
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // A stopped indicator is hidden only while hiding is on; turning hiding off shows it even when
    // not spinning.
    setHidden(hides && !spinning_);
}

void ActivityIndicator::startAnimating() {
    // A second start keeps the first start time and timer, so the rotation does not jump.
    if (spinning_) return;
    spinning_ = true;
    startedAt_ = Clock::current().now();
    setHidden(false);
    // The timer holds only a weak reference, so it does not keep the view alive; once the view is
    // gone the next tick invalidates the timer.
    std::weak_ptr<View> weak = weak_from_this();
    // Each tick only asks for a redraw; the spoke shown comes from the clock.
    timer_ = Timer::scheduled(
        1.0 / spokes, true,
        [weak](Timer& timer) {
            if (weak.expired())
                timer.invalidate();
            else
                View::markNeedsDisplay();
        },
        Timer::Modes::Common);
}

void ActivityIndicator::stopAnimating() {
    if (!spinning_) return;
    spinning_ = false;
    timer_.reset();
    if (hidesWhenStopped_) setHidden(true);
    // Redraws because leadingSpoke now returns 0.
    setNeedsDisplay();
}

int ActivityIndicator::leadingSpoke() const {
    if (!spinning_) return 0;
    // Clamped at zero so a clock earlier than startedAt_ never gives a negative index. With 12
    // spokes, 1.30 s elapsed gives floor(15.6) = 15, and 15 % 12 = 3.
    double elapsed = std::max(0.0, Clock::current().now() - startedAt_);
    return int(std::floor(elapsed * spokes)) % spokes;
}

Size ActivityIndicator::sizeThatFits(Size size) const {
    (void)size;
    return {sideFor(style_), sideFor(style_)};
}

void ActivityIndicator::draw(Painter& painter, const Rect& bounds) {
    double side = std::min(bounds.width, bounds.height);
    if (side <= 0) return;
    Point c = bounds.center();
    double outer = side / 2, inner = outer * 0.45;
    double width = style_ == Style::WhiteLarge ? 3.5 : 2;
    int lead = leadingSpoke();
    for (int i = 0; i < spokes; ++i) {
        // Brightest at the leading spoke, fading behind it.
        int behind = (lead - i + spokes) % spokes;
        // behind runs 0 to 11, so alpha falls linearly from the colour's full alpha at the leading
        // spoke to 20% of it at the spoke just ahead; behind 6 gives 1 - 0.8 * 6 / 11, about 0.56.
        float alpha = color_.alpha * float(1.0 - 0.8 * behind / (spokes - 1));
        double angle = 2 * std::numbers::pi * i / spokes;
        // Angle 0 points up (negative y) and grows clockwise; the outer end is pulled in by half
        // the line width so the stroke stays inside the outer radius.
        double s = std::sin(angle), co = -std::cos(angle);
        painter.drawLine({c.x + s * inner, c.y + co * inner}, {c.x + s * (outer - width / 2), c.y + co * (outer - width / 2)},
                         color_.withAlpha(alpha), width);
    }
}

} // namespace vk
