#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/TextLayout.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextInput.h"

namespace vk {

// One line of editable text. A tap makes it the first responder (the
// keyboard is up while it is); the window shell then types into it with
// insertText and deleteBackward. Typing reports EditingChanged; becoming and
// leaving the first responder report EditingDidBegin and EditingDidEnd.
// Text set from code is taken as it is, without events, filters or limit.
class TextField : public Control, public TextInput {
public:
    // The number pads let only digits through (the phone pad also "+*#",
    // the decimal pad one ".").
    enum class KeyboardType { Default, NumberPad, PhonePad, DecimalPad };
    enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };

    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(Color color);
    Font font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment);

    // Shown as one dot per character; the text never leaves the field
    // except through text().
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType type) { keyboard_ = type; }
    ViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(ViewMode mode);
    // The most characters typing may bring the text to (none: no limit).
    std::optional<size_t> maxLength() const { return maxLength_; }
    void setMaxLength(std::optional<size_t> length) { maxLength_ = length; }

    // A view at the left edge, centred vertically; the text starts after it.
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);

    // Runs when the return key is typed (a line break in insertText).
    void setReturnHandler(std::function<void(TextField&)> handler) { onReturn_ = std::move(handler); }

    // Typing: the characters the keyboard type and the length limit allow
    // are added at the end; a line break is the return key.
    void insertText(const std::string& typed) override;
    // Removes the last character.
    void deleteBackward() override;
    // Empties the field as the clear button does (reports EditingChanged).
    void clear();

    bool isEditing() const { return isFirstResponder(); }
    bool isShowingPlaceholder() const { return text_.empty() && !placeholder_.empty(); }
    bool isClearButtonShown() const;
    Rect clearButtonRect(const Rect& bounds) const;
    Rect textRect(const Rect& bounds) const;

    bool canBecomeFirstResponder() const override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void layoutSubviews() override;
    void draw(Painter& painter, const Rect& bounds) override;
    Size sizeThatFits(Size size) const override;
    // The text as shown: the placeholder while empty, dots while secure.
    std::string displayedText() const override;

protected:
    void didTouchUpInside(const Touch& touch) override;

private:
    bool allows(const std::string& character, const std::string& sofar) const;
    std::string shownText() const;

    std::string text_;
    std::string placeholder_;
    Color placeholderColor_ = Color::white(0.7f);
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool secure_ = false;
    KeyboardType keyboard_ = KeyboardType::Default;
    ViewMode clearMode_ = ViewMode::Never;
    std::optional<size_t> maxLength_;
    std::shared_ptr<View> leftView_;
    std::function<void(TextField&)> onReturn_;
    bool destroying_ = false;
};

} // namespace vk
