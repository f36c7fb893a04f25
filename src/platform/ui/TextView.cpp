/*
 * Holds text of several lines, wrapped at words inside the insets, which an editable view extends
 * at its end. Only insertText and deleteBackward change the text as typing, each redrawing and
 * sending EditingChanged; first-responder changes tell the keyboard manager and send
 * EditingDidBegin or EditingDidEnd. draw lays the text out at the inset width, keeps its end in
 * view while editing, and puts the caret after the last line.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Painter.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/Utf8.h"

namespace vk {

TextView::TextView() = default;
TextView::TextView(const Rect& frame) : Control(frame) {}

// destroying_ is set first, so didResignFirstResponder stops once the keyboard manager is told.
TextView::~TextView() {
    destroying_ = true;
    if (isFirstResponder()) resignFirstResponder();
}

void TextView::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    setNeedsDisplay();
}

void TextView::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void TextView::setTextColor(Color color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

// Ending editing here runs didResignFirstResponder, which redraws and sends EditingDidEnd.
void TextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextInsets(const EdgeInsets& insets) {
    insets_ = insets;
    setNeedsDisplay();
}

// One style serves sizing, drawing and caret measuring, so all three wrap the text alike.
TextStyle TextView::style(Color color) const {
    TextStyle s;
    s.font = font_;
    s.color = color;
    s.alignment = alignment_;
    s.lineBreak = LineBreak::WordWrap;
    s.maxLines = 0;
    return s;
}

// Unlike the text field, "\n" is kept while other single-byte control characters, "\r" among them,
// are dropped. The existing length is counted only when a limit is set; accepted characters are
// appended in one step, and when none are accepted nothing is redrawn or sent.
void TextView::insertText(const std::string& typed) {
    if (!editable_ || !isEnabled()) return;
    std::string added;
    size_t count = maxLength_ ? utf8::length(text_) : 0;
    for (const auto& c : utf8::characters(typed)) {
        unsigned char b = static_cast<unsigned char>(c[0]);
        if (c.size() == 1 && c != "\n" && (b < 0x20 || b == 0x7f)) continue;
        if (maxLength_ && count >= *maxLength_) break;
        added += c;
        ++count;
    }
    if (added.empty()) return;
    auto keep = weak_from_this().lock();
    text_ += added;
    setNeedsDisplay();
    sendActions(ControlEvent::EditingChanged);
}

void TextView::deleteBackward() {
    if (!editable_ || !isEnabled() || text_.empty()) return;
    auto keep = weak_from_this().lock();
    text_ = utf8::dropLast(text_);
    setNeedsDisplay();
    sendActions(ControlEvent::EditingChanged);
}

bool TextView::canBecomeFirstResponder() const { return editable_ && isEnabled() && !isHidden(); }

void TextView::didBecomeFirstResponder() {
    auto keep = weak_from_this().lock();
    setNeedsDisplay();
    KeyboardManager::shared().inputDidBeginEditing(*this);
    sendActions(ControlEvent::EditingDidBegin);
}

void TextView::didResignFirstResponder() {
    KeyboardManager::shared().inputDidEndEditing(*this);
    if (destroying_) return;
    auto keep = weak_from_this().lock();
    setNeedsDisplay();
    sendActions(ControlEvent::EditingDidEnd);
}

void TextView::didTouchUpInside(const Touch& touch) {
    auto keep = weak_from_this().lock();
    if (editable_) becomeFirstResponder();
    Control::didTouchUpInside(touch);
}

Size TextView::sizeThatFits(Size size) const {
    // A proposed width of zero or less measures without a wrap width; otherwise the insets are
    // taken off first. The height is at least one line, 1.2 times the font size, so an empty view
    // keeps room for the caret.
    double width = size.width > 0 ? std::max(0.0, size.width - insets_.left - insets_.right) : 0;
    Size text{};
    if (!text_.empty()) text = TextLayout::make(text_, style(textColor_), width)->size();
    return {std::ceil(text.width + insets_.left + insets_.right),
            std::ceil(std::max(text.height, font_.size * 1.2) + insets_.top + insets_.bottom)};
}

void TextView::draw(Painter& painter, const Rect& bounds) {
    Rect area = bounds.inset(insets_);
    // When the insets leave no room, nothing is drawn, the caret included.
    if (area.width <= 0 || area.height <= 0) return;
    bool editing = isEditing();
    painter.save();
    // The clip is the bounds, not the inset area, so text may run into the insets.
    painter.clip(bounds);
    double caretX = area.x, caretY = area.y;
    if (!text_.empty()) {
        auto layout = TextLayout::make(text_, style(textColor_), area.width);
        double h = layout->size().height;
        double y = area.y;
        // While editing, text taller than the area is bottom-aligned so the last line, where
        // typing goes, stays visible.
        if (editing && h > area.height) y = area.maxY() - h;
        painter.drawText(*layout, {area.x, y});
        // The caret after the last line: measured by the width of that line.
        size_t lineStart = text_.rfind('\n');
        std::string last = text_.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
        // Only the text after the last "\n" is measured; an empty last line puts the caret at the
        // left edge.
        double lastWidth = last.empty() ? 0 : TextLayout::make(last, style(textColor_), area.width)->size().width;
        double lineHeight = font_.size * 1.2;
        // The caret is placed one line height above the bottom of the laid-out text, and at the
        // top for a single line.
        caretY = y + std::max(0.0, h - lineHeight);
        // The clamp keeps the 2-wide caret inside the area.
        caretX = area.x + std::min(lastWidth, area.width - 2);
    }
    if (editing) {
        double lineHeight = font_.size * 1.2;
        painter.drawLine({caretX + 1, caretY}, {caretX + 1, caretY + lineHeight}, Color::rgba(0, 0.48f, 1), 2);
    }
    painter.restore();
}

} // namespace vk
