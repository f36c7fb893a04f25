/*
 * Implements a read-only text view. Each setter stores text or style and requests a redraw. Sizing
 * and drawing both lay out content() with the stored style through TextLayout; drawing uses the
 * bounds' width, centres the text vertically and clips what overflows.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Painter.h"

namespace vk {

// Both constructors turn user interaction off, so a label takes no touches until it is turned back
// on.
Label::Label() { setUserInteractionEnabled(false); }
Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(const std::string& text) {
    AttributedString plain{text, {}};
    // Equal text changes nothing and requests no redraw; setting plain text replaces any
    // attributed runs.
    if (plain == attributed_) return;
    attributed_ = std::move(plain);
    setNeedsDisplay();
}

void Label::setAttributedText(const AttributedString& text) {
    if (text == attributed_) return;
    attributed_ = text;
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    style_.font = font;
    setNeedsDisplay();
}

void Label::setTextColor(Color color) {
    style_.color = color;
    setNeedsDisplay();
}

void Label::setAlignment(TextAlignment alignment) {
    style_.alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // A negative count clamps to 0, which means no line limit.
    style_.maxLines = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setLineBreak(LineBreak mode) {
    style_.lineBreak = mode;
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
    AttributedString text = content();
    if (text.empty()) return {0, 0};
    // A one-line label measures at width 0, meaning no limit, so it never wraps; a negative width
    // such as -5 also becomes 0.
    double width = style_.maxLines == 1 ? 0 : std::max(0.0, size.width);
    auto layout = TextLayout::make(text, style_, width);
    Size s = layout->size();
    // Each side rounds up, e.g. 37.2 x 20.4 gives 38 x 21, so a frame of this size never cuts the
    // text by a fraction.
    return {std::ceil(s.width), std::ceil(s.height)};
}

void Label::draw(Painter& painter, const Rect& bounds) {
    AttributedString text = content();
    if (text.empty() || bounds.width <= 0) return;
    auto layout = TextLayout::make(text, style_, bounds.width);
    // Text 20 high in bounds at y 0 and 44 high starts at y 12; taller text gets a negative offset
    // and is clipped at both ends.
    double y = bounds.y + (bounds.height - layout->size().height) / 2;
    painter.save();
    painter.clip(bounds);
    painter.drawText(*layout, {bounds.x, y});
    painter.restore();
}

} // namespace vk
