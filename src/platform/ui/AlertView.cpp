/*
 * Builds an alert panel from optional title and message labels plus one button per title, each
 * with its own separator, centred on a full-screen view shown through its own dimmed window.
 * buttonTitles_, buttons_ and separators_ share one index, with the cancel title at 0 when given;
 * with exactly two buttons a third separator is appended for the vertical line between them.
 * layoutSubviews measures the text to size the panel, show pops it in, and a tap dismisses the
 * alert before the handler gets the button index.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/render/TextLayout.h"
#include "platform/ui/ChromeButton.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace vk {

namespace {
constexpr double kPadding = 20;
constexpr double kTextGap = 4;
constexpr Color kButtonColor = Color::rgba(0, 0.478f, 1);
constexpr Color kSeparatorColor = Color::rgba(0, 0, 0, 0.2f);

std::shared_ptr<ChromeButton> makeText(const std::string& text, Font font) {
    auto label = View::make<ChromeButton>();
    label->setTitle(text);
    label->setFont(font);
    label->setMaxLines(0);
    label->setAlignment(TextAlignment::Center);
    return label;
}
} // namespace

AlertView::AlertView(std::string title, std::string message, std::string cancelTitle,
                     std::vector<std::string> otherTitles, Handler handler)
    : title_(std::move(title)), message_(std::move(message)), hasCancel_(!cancelTitle.empty()),
      handler_(std::move(handler)) {
    // Covers the whole screen so layoutSubviews can centre the panel in bounds().
    setFrame(Screen::main().bounds());
    // An empty cancel title means no cancel button, and the other titles then start at index 0.
    if (hasCancel_) buttonTitles_.push_back(std::move(cancelTitle));
    for (auto& t : otherTitles) buttonTitles_.push_back(std::move(t));

    panel_ = View::make<View>();
    panel_->setBackgroundColor(Color::white(0.97f));
    panel_->setCornerRadius(7);
    panel_->setClipsToBounds(true);
    addSubview(panel_);
    if (!title_.empty()) {
        // layoutSubviews measures this text again with the same font to size the label, so the
        // fonts here and there must stay in step.
        titleLabel_ = makeText(title_, Font::bold(17));
        panel_->addSubview(titleLabel_);
    }
    if (!message_.empty()) {
        messageLabel_ = makeText(message_, Font::system(13));
        panel_->addSubview(messageLabel_);
    }
    for (size_t i = 0; i < buttonTitles_.size(); ++i) {
        auto separator = View::make<View>();
        separator->setBackgroundColor(kSeparatorColor);
        separator->setUserInteractionEnabled(false);
        panel_->addSubview(separator);
        separators_.push_back(separator);

        auto button = View::make<ChromeButton>();
        button->setTitle(buttonTitles_[i]);
        button->setColor(kButtonColor);
        // The cancel button is bold only when there is at least one other button.
        button->setFont(hasCancel_ && i == 0 && buttonTitles_.size() > 1 ? Font::bold(17) : Font::system(17));
        int index = int(i);
        // index is the button's position in buttonTitles_, the value the handler receives.
        button->setAction([this, index] { tapped(index); });
        panel_->addSubview(button);
        buttons_.push_back(button);
    }
    // The separator between two buttons side by side.
    if (buttonTitles_.size() == 2) {
        auto separator = View::make<View>();
        separator->setBackgroundColor(kSeparatorColor);
        separator->setUserInteractionEnabled(false);
        panel_->addSubview(separator);
        separators_.push_back(separator);
    }
}

AlertView::~AlertView() {
    // The actions capture this as a raw pointer; clearing them keeps a button that outlives the
    // alert from calling into it.
    for (auto& b : buttons_) b->setAction(nullptr);
}

std::string AlertView::buttonTitle(int index) const {
    // An index out of range gives an empty title instead of failing.
    return index >= 0 && index < numberOfButtons() ? buttonTitles_[size_t(index)] : std::string();
}

View* AlertView::buttonView(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[size_t(index)].get() : nullptr;
}

void AlertView::layoutSubviews() {
    const double width = kWidth, inner = kWidth - 2 * kPadding;
    double y = kPadding;
    if (titleLabel_) {
        Size s = TextLayout::measure(title_, Font::bold(17), inner, 0);
        titleLabel_->setFrame({kPadding, y, inner, s.height});
        y += s.height;
    }
    if (messageLabel_) {
        if (titleLabel_) y += kTextGap;
        Size s = TextLayout::measure(message_, Font::system(13), inner, 0);
        messageLabel_->setFrame({kPadding, y, inner, s.height});
        y += s.height;
    }
    // Padding below the text; y is now the top of the button area.
    y += kPadding;

    size_t n = buttons_.size();
    bool sideBySide = n == 2;
    if (sideBySide) {
        // For two buttons the first separator is the line across the top of the row, the second is
        // collapsed to nothing, and the extra third one is the vertical divider.
        separators_[0]->setFrame({0, y, width, 0.5});
        separators_[1]->setFrame({0, y, 0, 0});
        separators_[2]->setFrame({width / 2, y, 0.5, kButtonHeight});
        buttons_[0]->setFrame({0, y, width / 2, kButtonHeight});
        buttons_[1]->setFrame({width / 2, y, width / 2, kButtonHeight});
        y += kButtonHeight;
    } else {
        // Stacked, the cancel button last, as the system puts it.
        std::vector<size_t> order;
        // With a cancel button and three buttons the order is 1, 2, 0; each button's own separator
        // sits on its top edge.
        for (size_t i = hasCancel_ ? 1 : 0; i < n; ++i) order.push_back(i);
        if (hasCancel_ && n > 0) order.push_back(0);
        for (size_t i : order) {
            separators_[i]->setFrame({0, y, width, 0.5});
            buttons_[i]->setFrame({0, y, width, kButtonHeight});
            y += kButtonHeight;
        }
    }
    Rect b = bounds();
    // y is now the panel's height: a title 22 high, no message and two buttons give 20 + 22 + 20 +
    // 44 = 106, centred on the screen.
    panel_->setFrame({(b.width - width) / 2, (b.height - y) / 2, width, y});
}

void AlertView::show() {
    // A second show while the alert is visible does nothing.
    if (isVisible()) return;
    window_.show(*this);
    // Pops in; the buttons take taps at once.
    panel_->setScaleTransform(1.2);
    panel_->setAlpha(0);
    View::animate(0.2, [this] {
        panel_->setScaleTransform(1);
        panel_->setAlpha(1);
    });
}

bool AlertView::isVisible() const { return window_.isVisible(); }

void AlertView::dismiss() { window_.close(*this); }

void AlertView::tapped(int index) {
    // Keeps the alert alive until the handler returns, even if closing its window released the
    // other references.
    auto keep = shared_from_this();
    // The alert's window goes first, so the handler finds the app's
    // window key again.
    dismiss();
    if (handler_) {
        // Calls a copy, so a handler that replaces itself through setHandler is not destroyed
        // while it runs.
        auto handler = handler_;
        handler(index);
    }
}

} // namespace vk
