/*
 * Builds the sheet for one outside-app request. The constructor makes a subview for each part of
 * the request, layoutSubviews stacks them top-down and pins the panel to the bottom of the view,
 * and a tapped choice closes the sheet before running its callback. install registers a presenter
 * that makes and shows one sheet per request and returns a close callable.
 */
#include "platform/ui/OutsideAppSheet.h"

#include <algorithm>

#include "platform/render/TextLayout.h"
#include "platform/ui/ChromeButton.h"
#include "platform/ui/Window.h"

namespace vk {

namespace {
constexpr double kSheetPadding = 16;
constexpr double kHeaderHeight = 44;
constexpr double kTitleHeight = 28;
constexpr double kLabelWidth = 64;
constexpr double kRowGap = 8;
constexpr double kMainButtonHeight = 44;
constexpr double kButtonHeight = 50;
constexpr int kValueLines = 3;
constexpr double kValueMaxHeight = 60;  // three lines of the value font
constexpr Color kMainColor = Color::rgba(0, 0.478f, 1);
constexpr Color kSecondaryText = Color::white(0.45f);
constexpr Color kSheetSeparatorColor = Color::rgba(0, 0, 0, 0.15f);
const Font kValueFont = Font::system(15);

std::shared_ptr<ChromeButton> makeSheetText(const std::string& text, Font font, Color color,
                                       TextAlignment alignment = TextAlignment::Center, int lines = 1) {
    auto label = View::make<ChromeButton>();
    label->setTitle(text);
    label->setFont(font);
    label->setColor(color);
    label->setAlignment(alignment);
    label->setMaxLines(lines);
    return label;
}

std::shared_ptr<View> makeSeparator() {
    auto separator = View::make<View>();
    separator->setBackgroundColor(kSheetSeparatorColor);
    separator->setUserInteractionEnabled(false);
    return separator;
}
} // namespace

OutsideAppSheet::OutsideAppSheet(OutsideAppRequest request) : request_(std::move(request)) {
    panel_ = View::make<View>();
    panel_->setBackgroundColor(Color::whiteColor());
    addSubview(panel_);
    appLabel_ = makeSheetText(request_.app, Font::bold(17), Color::black());
    panel_->addSubview(appLabel_);
    separators_.push_back(makeSeparator());
    panel_->addSubview(separators_.back());
    titleLabel_ = makeSheetText(request_.title, Font::system(15), kSecondaryText);
    panel_->addSubview(titleLabel_);
    // Each detail becomes a left-aligned label and a value of up to three lines, kept as a pair so
    // layoutSubviews can size the row by the value's text.
    for (const auto& [label, value] : request_.details) {
        auto l = makeSheetText(label, Font::system(15), kSecondaryText, TextAlignment::Left);
        auto v = makeSheetText(value, kValueFont, Color::black(), TextAlignment::Left, kValueLines);
        panel_->addSubview(l);
        panel_->addSubview(v);
        details_.emplace_back(l, v);
    }
    for (size_t i = 0; i < request_.choices.size(); ++i) {
        // The first choice is the main one: filled, rounded and inset. Every later choice gets a
        // separator above it, so separators_ holds one more entry than there are later choices,
        // the first being the header line.
        const bool main = i == 0;
        auto button = makeSheetText(request_.choices[i].title, main ? Font::bold(17) : Font::system(17),
                               main ? Color::whiteColor() : kMainColor);
        if (main) {
            button->setBackgroundColor(kMainColor);
            button->setCornerRadius(5);
        } else {
            separators_.push_back(makeSeparator());
            panel_->addSubview(separators_.back());
        }
        button->setAction([this, i] { tapped(i); });
        panel_->addSubview(button);
        buttons_.push_back(button);
    }
}

OutsideAppSheet::~OutsideAppSheet() {
    // Each button's action captures a raw this, so it is cleared here; a button still held
    // elsewhere can then no longer call into a destroyed sheet.
    for (auto& b : buttons_) b->setAction(nullptr);
}

void OutsideAppSheet::install() {
    OutsideAppScreen::setPresenter([](OutsideAppRequest request) -> OutsideAppScreen::Close {
        auto sheet = View::make<OutsideAppSheet>(std::move(request));
        sheet->show();
        // The returned close callable holds the sheet weakly: it does not keep the sheet alive,
        // and once the sheet is gone calling it does nothing.
        std::weak_ptr<OutsideAppSheet> weak = sheet;
        return [weak] {
            if (auto shown = weak.lock()) shown->close();
        };
    });
}

void OutsideAppSheet::uninstall() { OutsideAppScreen::setPresenter(nullptr); }

View* OutsideAppSheet::buttonView(size_t index) const {
    return index < buttons_.size() ? buttons_[index].get() : nullptr;
}

void OutsideAppSheet::layoutSubviews() {
    const Rect b = bounds();
    const double width = b.width, inner = width - 2 * kSheetPadding;
    // Rows stack downwards from y = 0. With no details and two choices, y ends at 44 + 8 + 28 + 8
    // + 8 + 44 + 8 + 50 = 198, and the panel then takes the bottom 198 points of the view.
    double y = 0;
    appLabel_->setFrame({kSheetPadding, y, inner, kHeaderHeight});
    y += kHeaderHeight;
    separators_[0]->setFrame({0, y, width, 0.5});
    y += kRowGap;
    titleLabel_->setFrame({kSheetPadding, y, inner, kTitleHeight});
    y += kTitleHeight + kRowGap;
    const double valueX = kSheetPadding + kLabelWidth, valueWidth = inner - kLabelWidth;
    for (auto& [label, value] : details_) {
        // Value rows grow with their text, measured at the value column's width and capped at
        // kValueMaxHeight, but never shrink below the 20-point label height.
        Size s = TextLayout::measure(value->title(), kValueFont, valueWidth, kValueMaxHeight);
        const double height = std::max(s.height, 20.0);
        label->setFrame({kSheetPadding, y, kLabelWidth, 20});
        value->setFrame({valueX, y, valueWidth, height});
        y += height + kRowGap;
    }
    y += kRowGap;
    size_t separator = 1;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (i == 0) {
            buttons_[i]->setFrame({kSheetPadding, y, inner, kMainButtonHeight});
            y += kMainButtonHeight + kRowGap;
            continue;
        }
        // Later choices span the full width with a hairline on their top edge, using separators in
        // the order the constructor made them.
        separators_[separator++]->setFrame({0, y, width, 0.5});
        buttons_[i]->setFrame({0, y, width, kButtonHeight});
        y += kButtonHeight;
    }
    panel_->setFrame({0, b.height - y, width, y});
}

void OutsideAppSheet::show() {
    if (isVisible()) return;
    window_.show(*this);
}

bool OutsideAppSheet::isVisible() const { return window_.isVisible(); }

void OutsideAppSheet::close() { window_.close(*this); }

void OutsideAppSheet::tapped(size_t index) {
    // Holding a reference keeps the sheet, and the request whose callback runs below, alive
    // through close(), even if closing drops the last other reference.
    auto keep = shared_from_this();
    // The sheet goes first, so what the outcome brings finds the app's
    // window key again.
    close();
    if (index < request_.choices.size() && request_.choices[index].choose) {
        auto choose = request_.choices[index].choose;
        choose();
    }
}

} // namespace vk
