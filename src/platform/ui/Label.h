#pragma once

#include <string>

#include "platform/render/AttributedString.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/View.h"

namespace vk {

// Read-only text. Plain text takes the label's font and colour; attributed
// text keeps its runs and falls back to them where a run says nothing. The
// text is centred vertically in the bounds. Labels take no touches unless
// told to (setUserInteractionEnabled).
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    std::string text() const { return content().text; }
    virtual void setText(const std::string& text);
    const AttributedString& attributedText() const { return attributed_; }
    void setAttributedText(const AttributedString& text);

    Font font() const { return style_.font; }
    void setFont(const Font& font);
    Color textColor() const { return style_.color; }
    void setTextColor(Color color);
    TextAlignment alignment() const { return style_.alignment; }
    void setAlignment(TextAlignment alignment);
    // 1 by default; 0 for as many lines as the text needs.
    int numberOfLines() const { return style_.maxLines; }
    void setNumberOfLines(int lines);
    LineBreak lineBreak() const { return style_.lineBreak; }
    void setLineBreak(LineBreak mode);

    // The text's size: on one line for a one-line label, else wrapped at
    // size.width (0: no limit); each side raised to the next whole point.
    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter, const Rect& bounds) override;
    std::string displayedText() const override { return content().text; }

    TextStyle textStyle() const { return style_; }

protected:
    // What the label shows; subclasses with their own text form override it.
    virtual AttributedString content() const { return attributed_; }

private:
    AttributedString attributed_;
    TextStyle style_;
};

} // namespace vk
