/*
 * Holds one line of text, filters and appends typed characters, and draws the text, its secure
 * dots or the placeholder, with a caret while editing and an optional clear button. Typing reaches
 * the field through insertText and deleteBackward; each change marks it for redraw and sends
 * EditingChanged, while setText only redraws. Becoming or resigning first responder tells the
 * keyboard manager and then sends EditingDidBegin or EditingDidEnd. textRect, clearButtonRect,
 * layoutSubviews and draw share one geometry: the left view sits at the left edge, the clear
 * button at the right, and the text between them.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Painter.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/Utf8.h"

namespace vk {

namespace {

// The clear button is a square of this side whose right edge is kClearButtonMargin inside the
// bounds, and the same margin separates it from the text area: in bounds 200 wide the button
// starts at x 176 and the text ends at 171.
constexpr double kClearButtonSize = 19;
constexpr double kClearButtonMargin = 5;
constexpr double kLeftViewGap = 0;
constexpr Color kCaretColor = Color::rgba(0, 0.48f, 1);
// Secure text shows this one-character string once per character of the text.
const char kDot[] = "\u2022";

// True only for a single-byte ASCII digit, so any multi-byte character is refused by the number
// pads.
bool isDigit(const std::string& c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }

// maxLines is fixed at 1, so every layout the field makes stays on one line whatever break mode is
// given.
TextStyle lineStyle(const Font& font, Color color, TextAlignment alignment, LineBreak mode) {
    TextStyle style;
    style.font = font;
    style.color = color;
    style.alignment = alignment;
    style.lineBreak = mode;
    style.maxLines = 1;
    return style;
}

} // namespace

TextField::TextField() = default;
TextField::TextField(const Rect& frame) : Control(frame) {}

TextField::~TextField() {
    // Give up the first responder here, while this is still a text field, so
    // that the keyboard manager hears of it; the actions are not run.
    destroying_ = true;
    if (isFirstResponder()) resignFirstResponder();
}

// Equal text returns early, so the view is not marked for redraw needlessly.
void TextField::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void TextField::setPlaceholderColor(Color color) {
    placeholderColor_ = color;
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void TextField::setTextColor(Color color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(ViewMode mode) {
    clearMode_ = mode;
    setNeedsDisplay();
}

// The old view leaves the hierarchy first, so at most one left view is a subview; passing null
// just removes it, and the layout pass then places the new one.
void TextField::setLeftView(std::shared_ptr<View> view) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

// sofar is the text built so far in this insertText call, so the decimal pad takes a '.' only if
// neither the old text nor earlier typed characters hold one: typing "1.2.3" into an empty field
// gives "1.23". Single-byte control characters and DEL are refused for every keyboard type.
bool TextField::allows(const std::string& c, const std::string& sofar) const {
    if (c.size() == 1 && (static_cast<unsigned char>(c[0]) < 0x20 || c[0] == 0x7f)) return false;
    switch (keyboard_) {
    case KeyboardType::Default: return true;
    case KeyboardType::NumberPad: return isDigit(c);
    case KeyboardType::PhonePad: return isDigit(c) || c == "+" || c == "*" || c == "#";
    case KeyboardType::DecimalPad: return isDigit(c) || (c == "." && sofar.find('.') == std::string::npos);
    }
    return false;
}

// The new text is built in a copy and assigned once, so one call sends EditingChanged at most once
// however many characters arrive. Line breaks are never inserted; they only mark that return was
// pressed. Hitting the length limit ends the loop, so later characters are not looked at: with a
// limit of 3 and text "abc", typing "d\n" changes nothing and the return handler does not run.
void TextField::insertText(const std::string& typed) {
    if (!isEnabled()) return;
    // Holds a strong reference so the field outlives the calls below even if an action or the
    // return handler drops the last other owner.
    auto keep = weak_from_this().lock();
    std::string updated = text_;
    // Counted in the same units as maxLength, so the limit check below compares like with like.
    size_t count = utf8::length(updated);
    bool returned = false;
    for (const auto& c : utf8::characters(typed)) {
        if (c == "\n" || c == "\r") {
            returned = true;
            continue;
        }
        if (!allows(c, updated)) continue;
        if (maxLength_ && count >= *maxLength_) break;
        updated += c;
        ++count;
    }
    // Nothing accepted means no redraw and no event.
    if (updated != text_) {
        text_ = std::move(updated);
        setNeedsDisplay();
        sendActions(ControlEvent::EditingChanged);
    }
    if (returned && onReturn_) {
        // A copy of the handler is called, so it stays alive even if it replaces the field's
        // handler while running.
        auto handler = onReturn_;
        handler(*this);
    }
}

// utf8::dropLast removes the whole last character, not just its last byte; an empty or disabled
// field sends no event.
void TextField::deleteBackward() {
    if (!isEnabled() || text_.empty()) return;
    auto keep = weak_from_this().lock();
    text_ = utf8::dropLast(text_);
    setNeedsDisplay();
    sendActions(ControlEvent::EditingChanged);
}

// Unlike typing this does not check isEnabled; the clear button tap in didTouchUpInside uses it.
void TextField::clear() {
    if (text_.empty()) return;
    auto keep = weak_from_this().lock();
    text_.clear();
    setNeedsDisplay();
    sendActions(ControlEvent::EditingChanged);
}

// An empty field has nothing to clear, so the button is hidden in every mode; the two editing
// modes follow first-responder state.
bool TextField::isClearButtonShown() const {
    if (text_.empty()) return false;
    switch (clearMode_) {
    case ViewMode::Never: return false;
    case ViewMode::WhileEditing: return isEditing();
    case ViewMode::UnlessEditing: return !isEditing();
    case ViewMode::Always: return true;
    }
    return false;
}

Rect TextField::clearButtonRect(const Rect& b) const {
    return {b.maxX() - kClearButtonMargin - kClearButtonSize, b.midY() - kClearButtonSize / 2, kClearButtonSize,
            kClearButtonSize};
}

// The text starts after a visible left view and ends a margin before a shown clear button; the
// width is clamped at zero. Bounds 0 to 200 with a 30-wide left view at x 0 and the button shown
// give text from 30 to 171, width 141.
Rect TextField::textRect(const Rect& b) const {
    double left = b.x;
    if (leftView_ && !leftView_->isHidden()) left = std::max(left, leftView_->frame().maxX() + kLeftViewGap);
    double right = b.maxX();
    if (isClearButtonShown()) right = clearButtonRect(b).x - kClearButtonMargin;
    return {left, b.y, std::max(0.0, right - left), b.height};
}

bool TextField::canBecomeFirstResponder() const { return isEnabled() && !isHidden(); }

void TextField::didBecomeFirstResponder() {
    auto keep = weak_from_this().lock();
    setNeedsDisplay();
    KeyboardManager::shared().inputDidBeginEditing(*this);
    sendActions(ControlEvent::EditingDidBegin);
}

// The keyboard manager is told before the destroying_ check, so it hears of the resignation even
// from the destructor.
void TextField::didResignFirstResponder() {
    KeyboardManager::shared().inputDidEndEditing(*this);
    if (destroying_) return;
    auto keep = weak_from_this().lock();
    setNeedsDisplay();
    sendActions(ControlEvent::EditingDidEnd);
}

// The touch is converted into the field's own coordinates to match clearButtonRect(bounds()); a
// tap on the button both clears and starts editing.
void TextField::didTouchUpInside(const Touch& touch) {
    auto keep = weak_from_this().lock();
    if (isClearButtonShown() && clearButtonRect(bounds()).contains(touch.locationIn(this))) clear();
    becomeFirstResponder();
    Control::didTouchUpInside(touch);
}

// The left view keeps its size and is pinned to x 0, centred vertically: a 20-high view in a
// 44-high field gets y 12.
void TextField::layoutSubviews() {
    if (!leftView_) return;
    Rect f = leftView_->frame();
    leftView_->setFrame({0, (bounds().height - f.height) / 2, f.width, f.height});
}

// The dot count follows utf8::length, not the byte size: a four-character password shows four
// dots.
std::string TextField::shownText() const {
    if (!secure_) return text_;
    std::string dots;
    for (size_t i = 0, n = utf8::length(text_); i < n; ++i) dots += kDot;
    return dots;
}

std::string TextField::displayedText() const {
    if (text_.empty()) return placeholder_;
    return shownText();
}

// The proposed size is ignored; the shown text is measured at width 0 (natural width, as draw also
// does), falling back to the placeholder and then to "M" so an empty field still gets one line of
// height. The left view's width is added and both sides are rounded up.
Size TextField::sizeThatFits(Size size) const {
    (void)size;
    std::string sample = text_.empty() ? (placeholder_.empty() ? std::string("M") : placeholder_) : shownText();
    auto layout = TextLayout::make(sample, lineStyle(font_, textColor_, alignment_, LineBreak::Clip), 0);
    double left = leftView_ ? leftView_->frame().width : 0;
    return {std::ceil(layout->size().width + left), std::ceil(layout->size().height)};
}

void TextField::draw(Painter& painter, const Rect& bounds) {
    Rect area = textRect(bounds);
    bool editing = isEditing();
    // -1 means no caret; the over-long case that is not editing leaves it so.
    double caretX = -1;
    painter.save();
    // The clip keeps text from running under the left view or the clear button.
    painter.clip(area);
    if (text_.empty()) {
        if (!placeholder_.empty()) {
            auto layout = TextLayout::make(
                placeholder_, lineStyle(font_, placeholderColor_, alignment_, LineBreak::TruncateTail), area.width);
            painter.drawText(*layout, {area.x, area.midY() - layout->size().height / 2});
        }
        // With no text the caret sits at the start, the middle, or 2 points before the right edge,
        // 2 being the caret's drawn width.
        caretX = alignment_ == TextAlignment::Left     ? area.x
                 : alignment_ == TextAlignment::Center ? area.midX()
                                                       : area.maxX() - 2;
    } else {
        std::string shown = shownText();
        TextStyle style = lineStyle(font_, textColor_, alignment_, LineBreak::Clip);
        auto natural = TextLayout::make(shown, style, 0);
        double w = natural->size().width;
        if (w > area.width) {
            // Too long: while editing show the end (where typing goes), else
            // the start cut off with an ellipsis.
            if (editing) {
                // Drawn so its end lies 2 points inside the right edge and its start is clipped:
                // 300 wide in an area from x 10, 200 wide, it is drawn from x -92.
                painter.drawText(*natural, {area.maxX() - w - 2, area.midY() - natural->size().height / 2});
                caretX = area.maxX() - 2;
            } else {
                style.lineBreak = LineBreak::TruncateTail;
                style.alignment = TextAlignment::Left;
                auto cut = TextLayout::make(shown, style, area.width);
                painter.drawText(*cut, {area.x, area.midY() - cut->size().height / 2});
            }
        } else {
            auto layout = TextLayout::make(shown, style, area.width);
            painter.drawText(*layout, {area.x, area.midY() - layout->size().height / 2});
            // The caret follows the text end: left-aligned text 50 wide from x 10 puts it at 60;
            // centred text puts it half the width right of the middle.
            caretX = alignment_ == TextAlignment::Left     ? area.x + w
                     : alignment_ == TextAlignment::Center ? area.midX() + w / 2
                                                           : area.maxX() - 2;
        }
    }
    if (editing && caretX >= 0) {
        // The caret is 1.2 times the font size tall, centred on the area, and drawn 2 wide one
        // point right of caretX, covering caretX to caretX + 2.
        double h = font_.size * 1.2;
        painter.drawLine({caretX + 1, area.midY() - h / 2}, {caretX + 1, area.midY() + h / 2}, kCaretColor, 2);
    }
    painter.restore();

    // Drawn after restore so the text clip does not hide it; its rectangle comes from the full
    // bounds.
    if (isClearButtonShown()) {
        Rect c = clearButtonRect(bounds);
        painter.fillEllipse(c, Color::white(0.7f));
        // Each arm of the cross reaches 22% of the button's width from its centre: about 4.2
        // points on a 19-point button.
        double d = c.width * 0.22;
        painter.drawLine({c.midX() - d, c.midY() - d}, {c.midX() + d, c.midY() + d}, Color::whiteColor(), 1.5);
        painter.drawLine({c.midX() - d, c.midY() + d}, {c.midX() + d, c.midY() - d}, Color::whiteColor(), 1.5);
    }
}

} // namespace vk
