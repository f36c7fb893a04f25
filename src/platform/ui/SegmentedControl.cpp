/*
 * Draws a row of equal-width segments from a list of titles and tracks two indices: selected_,
 * changed only from code or by a tap, and pressed_, the segment under a finger that is down.
 * segmentRect divides the bounds into equal parts and is used for both drawing and hit testing
 * (segmentAt). The touch overrides update pressed_ and redraw before or after handing the touch to
 * Control. didTouchUpInside selects the segment under the lift point and reports ValueChanged only
 * when the selection actually changes.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Painter.h"
#include "platform/render/TextLayout.h"

namespace vk {

namespace {
constexpr double kCornerRadius = 4;
constexpr double kTitlePadding = 12;
} // namespace

// The 29-point height matches what sizeThatFits reports. The width stays zero until sizeToFit or a
// frame is set.
SegmentedControl::SegmentedControl() : Control(Rect{0, 0, 0, 29}) {}

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : SegmentedControl() {
    setTitles(std::move(titles));
    sizeToFit();
}

void SegmentedControl::setTitles(std::vector<std::string> titles) {
    titles_ = std::move(titles);
    // A selection beyond the new titles is dropped: selected 3 with 2 new titles becomes
    // noSegment. A selection still in range keeps its index even if the title there changed.
    if (selected_ >= numberOfSegments()) selected_ = noSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedIndex(int index) {
    // Any index outside 0..count-1, including a negative one, reads as noSegment.
    selected_ = index >= 0 && index < numberOfSegments() ? index : noSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(Color color) {
    tint_ = color;
    setNeedsDisplay();
}

void SegmentedControl::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(int index, const Rect& b) const {
    // The max(1, ...) keeps an empty control from dividing by zero. Example: width 300 with 3
    // titles gives w = 100, so index 1 is x 100 to 200.
    int n = std::max(1, numberOfSegments());
    double w = b.width / n;
    return {b.x + index * w, b.y, w, b.height};
}

int SegmentedControl::segmentAt(Point p) const {
    Rect b = bounds();
    if (titles_.empty() || !b.contains(p)) return noSegment;
    // Example: width 300, 3 segments, x 250 gives 250 / 100 = 2. The clamp keeps a point on the
    // far edge from producing index 3.
    int i = int((p.x - b.x) / (b.width / numberOfSegments()));
    return std::clamp(i, 0, numberOfSegments() - 1);
}

Size SegmentedControl::sizeThatFits(Size size) const {
    (void)size;
    TextStyle style;
    style.font = font_;
    double widest = 0;
    for (const auto& t : titles_) widest = std::max(widest, TextLayout::make(t, style, 0)->size().width);
    // Every segment gets the widest title's width plus padding: widest 40 with 3 titles gives
    // ceil((40 + 24) * 3) = 192. The size argument is ignored, and the height is always 29.
    return {std::ceil((widest + 2 * kTitlePadding) * std::max<size_t>(1, titles_.size())), 29};
}

void SegmentedControl::draw(Painter& painter, const Rect& bounds) {
    Rect outline = bounds.insetBy(0.5, 0.5);
    // A disabled control draws its tint at 40% of the tint's own alpha.
    Color tint = isEnabled() ? tint_ : tint_.withAlpha(tint_.alpha * 0.4f);
    if (selected_ != noSegment) {
        painter.save();
        // Clipping to the rounded outline makes the fill of the first or last segment follow the
        // rounded corners.
        painter.clip(outline, kCornerRadius);
        painter.fillRect(segmentRect(selected_, bounds), tint);
        painter.restore();
    }
    painter.strokeRect(outline, tint, 1, kCornerRadius);
    // Dividers start at the second segment, so n segments get n - 1 lines.
    for (int i = 1; i < numberOfSegments(); ++i) {
        double x = segmentRect(i, bounds).x;
        painter.drawLine({x, bounds.y}, {x, bounds.maxY()}, tint, 1);
    }
    for (int i = 0; i < numberOfSegments(); ++i) {
        Rect r = segmentRect(i, bounds).insetBy(4, 0);
        TextStyle style;
        style.font = font_;
        // Colour priority: the selected title first, then a pressed segment if a highlighted
        // colour is set, otherwise the tint.
        if (i == selected_) style.color = selectedTitle_;
        else if (i == pressedIndex() && highlightedTitle_) style.color = *highlightedTitle_;
        else style.color = tint;
        style.alignment = TextAlignment::Center;
        auto layout = TextLayout::make(titles_[size_t(i)], style, r.width);
        painter.drawText(*layout, {r.x, r.midY() - layout->size().height / 2});
    }
}

void SegmentedControl::setSelectedTitleColor(Color color) {
    selectedTitle_ = color;
    setNeedsDisplay();
}

void SegmentedControl::setHighlightedTitleColor(std::optional<Color> color) {
    highlightedTitle_ = color;
    setNeedsDisplay();
}

void SegmentedControl::touchesBegan(const Touch& touch) {
    // pressed_ is set before Control handles the touch, so pressedIndex, which depends on the
    // highlight, already names the touched segment when the highlight comes on.
    pressed_ = segmentAt(touch.locationIn(this));
    Control::touchesBegan(touch);
    setNeedsDisplay();
}

void SegmentedControl::touchesMoved(const Touch& touch) {
    const int under = segmentAt(touch.locationIn(this));
    // Redraws only when the finger crosses into another segment or leaves the bounds, where
    // segmentAt gives noSegment.
    if (under != pressed_) {
        pressed_ = under;
        setNeedsDisplay();
    }
    Control::touchesMoved(touch);
}

std::string SegmentedControl::displayedText() const {
    // Empty when nothing is selected.
    return selected_ == noSegment ? std::string() : titles_[size_t(selected_)];
}

void SegmentedControl::didTouchUpInside(const Touch& touch) {
    // Holds a strong reference while the action handlers run, in case a handler releases the
    // control.
    auto keep = weak_from_this().lock();
    int i = segmentAt(touch.locationIn(this));
    // A tap on the segment that is already selected sends no ValueChanged.
    if (i != noSegment && i != selected_) {
        setSelectedIndex(i);
        sendActions(ControlEvent::ValueChanged);
    }
    Control::didTouchUpInside(touch);
}

} // namespace vk
