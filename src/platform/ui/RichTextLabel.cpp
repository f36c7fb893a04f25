/*
 * Shows markup as styled text. setText keeps the raw markup and asks for a redraw only when it
 * changed; content() parses it with the label's current font and reuses that result until either
 * the markup or the font differs from the cached pair.
 */
#include "platform/ui/RichTextLabel.h"

#include "platform/ui/RichTextMarkup.h"

namespace vk {

RichTextLabel::RichTextLabel() { setNumberOfLines(0); }
RichTextLabel::RichTextLabel(const Rect& frame) : Label(frame) { setNumberOfLines(0); }

void RichTextLabel::setText(const std::string& markup) {
    if (markup == markup_) return;
    markup_ = markup;
    setNeedsDisplay();
}

AttributedString RichTextLabel::content() const {
    if (!cacheValid_ || cachedMarkup_ != markup_ || !(cachedFont_ == font())) {
        cached_ = parseRichTextMarkup(markup_, font());
        cachedMarkup_ = markup_;
        cachedFont_ = font();
        cacheValid_ = true;
    }
    return cached_;
}

Size RichTextLabel::optimumSize(double width) const {
    return sizeThatFits({width > 0 ? width : frame().width, 0});
}

} // namespace vk
