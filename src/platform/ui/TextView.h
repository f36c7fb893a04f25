#pragma once

#include <optional>
#include <string>

#include "platform/render/TextLayout.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextInput.h"

namespace vk {

// Several lines of text, wrapped at words inside the text insets. An
// editable text view becomes the first responder on a tap and takes typing
// (line breaks included) like a text field, with the same editing events;
// while editing, text taller than the view shows its end. A text view that
// is not editable only shows its text.
class TextView : public Control, public TextInput {
public:
    TextView();
    explicit TextView(const Rect& frame);
    ~TextView() override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    Font font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    EdgeInsets textInsets() const { return insets_; }
    void setTextInsets(const EdgeInsets& insets);

    // The most characters typing may bring the text to (none: no limit).
    // Text set from code is taken as it is.
    std::optional<size_t> maxLength() const { return maxLength_; }
    void setMaxLength(std::optional<size_t> length) { maxLength_ = length; }

    void insertText(const std::string& typed) override;
    void deleteBackward() override;

    bool isEditing() const { return isFirstResponder(); }

    bool canBecomeFirstResponder() const override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter, const Rect& bounds) override;
    std::string displayedText() const override { return text_; }

protected:
    void didTouchUpInside(const Touch& touch) override;
    TextStyle style(Color color) const;

private:
    std::string text_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    EdgeInsets insets_{8, 5, 8, 5};
    std::optional<size_t> maxLength_;
    bool destroying_ = false;
};

} // namespace vk
