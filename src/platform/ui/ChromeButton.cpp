/*
 * Draws a lightweight button itself, without subviews: an optional chevron, an image and a title,
 * laid out left to right with a gap between parts. contentSize is the measure shared by
 * sizeThatFits and draw. A touch is tracked only while an action is set and the button is enabled.
 * The highlight follows whether the finger is near the enlarged touch target, and the action runs
 * on release only if the finger is still near. Without an action, user interaction is off and the
 * view takes no touches.
 */
#include "platform/ui/ChromeButton.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"

namespace vk {

namespace {
constexpr double kChevronWidth = 12;
constexpr double kChevronHeight = 20;
constexpr double kGap = 6;
// How far outside its bounds a pressed button still counts the finger as on it.
constexpr double kTouchSlop = 30;
} // namespace

// Interaction stays off until setAction installs an action.
ChromeButton::ChromeButton() { setUserInteractionEnabled(false); }

void ChromeButton::setTitle(std::string title) {
    // An unchanged title skips the relayout.
    if (title == title_) return;
    title_ = std::move(title);
    setNeedsLayout();
}

void ChromeButton::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    // Drops the cached tinted copy so that draw tints the new image.
    tinted_.reset();
    setNeedsLayout();
}

void ChromeButton::setFont(Font font) {
    font_ = font;
    setNeedsLayout();
}

void ChromeButton::setColor(Color color) {
    color_ = color;
    setNeedsDisplay();
}

void ChromeButton::setTintsImage(bool tints) {
    tintsImage_ = tints;
    setNeedsDisplay();
}

void ChromeButton::setShowsChevron(bool shows) {
    chevron_ = shows;
    setNeedsLayout();
}

void ChromeButton::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void ChromeButton::setMaxLines(int lines) {
    // Negative counts clamp to 0; a count of 1 selects a single truncated line, and any other
    // count wraps.
    maxLines_ = std::max(0, lines);
    setNeedsLayout();
}

void ChromeButton::setAction(std::function<void()> action) {
    action_ = std::move(action);
    // Clearing the action with nullptr also turns interaction off.
    setUserInteractionEnabled(action_ != nullptr);
}

void ChromeButton::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling drops any highlight; a touch already being tracked continues, but touchesEnded
    // checks enabled_ before running the action.
    if (!enabled) setHighlighted(false);
    setNeedsDisplay();
}

TextStyle ChromeButton::textStyle() const {
    TextStyle style;
    style.font = font_;
    style.color = color_;
    // A single line is always left-aligned and tail-truncated in the style; draw centres or
    // right-aligns that case by shifting the whole content.
    style.alignment = maxLines_ == 1 ? TextAlignment::Left : alignment_;
    style.lineBreak = maxLines_ == 1 ? LineBreak::TruncateTail : LineBreak::WordWrap;
    style.maxLines = maxLines_;
    return style;
}

// Size of chevron, image and text side by side; text wraps at `width` when
// it may take more than one line.
Size ChromeButton::contentSize(double width) const {
    double w = 0, h = 0;
    if (chevron_) {
        w += kChevronWidth;
        h = kChevronHeight;
    }
    if (image_) {
        if (w > 0) w += kGap;
        w += image_->size().width;
        h = std::max(h, image_->size().height);
    }
    if (!title_.empty()) {
        if (w > 0) w += kGap;
        // Width 0 lays a single line out at natural width; otherwise the text wraps in what is
        // left after chevron and image, at least 1. At width 200 with a chevron and a 20-wide
        // image, w is 44 here, leaving 156.
        double textWidth = maxLines_ == 1 ? 0 : std::max(1.0, width - w);
        Size t = TextLayout::make(title_, textStyle(), textWidth)->size();
        w += std::ceil(t.width);
        h = std::max(h, std::ceil(t.height));
    }
    return {w, h};
}

Size ChromeButton::sizeThatFits(Size size) const {
    // An unconstrained width is measured as 10000, so a multi-line title lays out as wide as its
    // text wants.
    Size c = contentSize(size.width > 0 ? size.width : 10000);
    return {c.width, c.height};
}

void ChromeButton::draw(Painter& painter, const Rect& bounds) {
    // Disabled draws at 0.35 alpha, pressed at 0.3, and otherwise fully opaque.
    double alpha = !enabled_ ? 0.35 : highlighted_ ? 0.3 : 1;
    Size content = contentSize(bounds.width);
    double x = bounds.x;
    // Alignment by shifting x applies only to single-line or title-less content; wrapping text
    // starts at the left and aligns within its own layout.
    if (maxLines_ == 1 || title_.empty()) {
        if (alignment_ == TextAlignment::Center) x += (bounds.width - content.width) / 2;
        else if (alignment_ == TextAlignment::Right) x += bounds.width - content.width;
    }
    double cy = bounds.y + bounds.height / 2;
    if (chevron_) {
        // The chevron is two 3-point lines meeting at a tip 2 points in from the left, at the
        // vertical centre.
        Color c = color_.withAlpha(float(color_.alpha * alpha));
        Point tip{x + 2, cy};
        painter.drawLine({x + kChevronWidth - 1, cy - kChevronHeight / 2}, tip, c, 3);
        painter.drawLine(tip, {x + kChevronWidth - 1, cy + kChevronHeight / 2}, c, 3);
        x += kChevronWidth + kGap;
    }
    if (image_) {
        Size s = image_->size();
        // The tinted copy is cached and rebuilt only when the colour changes or the cache was
        // dropped.
        if (tintsImage_ && (!tinted_ || tintedColor_ != color_)) {
            tinted_ = image_->tinted(color_);
            tintedColor_ = color_;
        }
        // When tinting yields null, no image is drawn, but its space is still kept.
        auto shown = tintsImage_ ? tinted_ : image_;
        if (shown) painter.drawImage(*shown, {x, cy - s.height / 2, s.width, s.height}, alpha);
        x += s.width + kGap;
    }
    if (!title_.empty()) {
        if (maxLines_ == 1) {
            double available = std::max(1.0, bounds.maxX() - x);
            auto layout = TextLayout::make(title_, textStyle(), 0);
            // The title is laid out at natural width first and laid out again with a width limit
            // only if it overflows: a 180-wide title with 150 available is truncated to 150.
            if (layout->size().width > available) layout = TextLayout::make(title_, textStyle(), available);
            painter.drawText(*layout, {x, cy - layout->size().height / 2}, alpha);
        } else {
            double width = std::max(1.0, bounds.maxX() - x);
            TextStyle style = textStyle();
            auto layout = TextLayout::make(title_, style, width);
            painter.drawText(*layout, {x, cy - layout->size().height / 2}, alpha);
        }
    }
}

Rect ChromeButton::touchTarget() const {
    Rect b = bounds();
    const EdgeInsets& o = touchOutsets_;
    // Grows the bounds by touchOutsets_ on each side: 44x44 bounds with outsets of 10 give a 64x64
    // target starting at -10,-10.
    return {b.x - o.left, b.y - o.top, b.width + o.left + o.right, b.height + o.top + o.bottom};
}

// Hit testing uses the enlarged target, so touches just outside the bounds still land here.
bool ChromeButton::pointInside(Point point) const { return touchTarget().contains(point); }

bool ChromeButton::isNear(const Touch& touch) const {
    Point p = touch.locationIn(this);
    Rect t = touchTarget();
    // Adds 30 more points on every side of the target, so the press stays alive while the finger
    // wanders.
    return p.x >= t.x - kTouchSlop && p.y >= t.y - kTouchSlop && p.x < t.maxX() + kTouchSlop &&
           p.y < t.maxY() + kTouchSlop;
}

void ChromeButton::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    setNeedsDisplay();
}

void ChromeButton::touchesBegan(const Touch& touch) {
    // Without an action, or while disabled, the touch goes to View's default handling.
    if (!action_ || !enabled_) return View::touchesBegan(touch);
    tracking_ = true;
    setHighlighted(true);
}

void ChromeButton::touchesMoved(const Touch& touch) {
    if (!tracking_) return View::touchesMoved(touch);
    setHighlighted(isNear(touch));
}

void ChromeButton::touchesEnded(const Touch& touch) {
    if (!tracking_) return View::touchesEnded(touch);
    tracking_ = false;
    setHighlighted(false);
    if (isNear(touch) && enabled_ && action_) {
        // keep holds the button alive through the action, which may remove it; shared_from_this
        // needs the button to be owned by a shared_ptr.
        auto keep = shared_from_this();
        auto action = action_;
        action();
    }
}

void ChromeButton::touchesCancelled(const Touch& touch) {
    // Cancelling clears the press without running the action.
    if (!tracking_) return View::touchesCancelled(touch);
    tracking_ = false;
    setHighlighted(false);
}

} // namespace vk

