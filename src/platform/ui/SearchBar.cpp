/*
 * Builds a grey bar holding a rounded TextField, with a magnifier as its left view, and a Button
 * that starts hidden, then passes the field's editing events, its return key and the button's tap
 * to the delegate. Each handler reaches the bar through a weak pointer to anchor_, a shared
 * pointer to `this` owned by the bar, so a handler that fires after the bar is destroyed finds
 * nothing and does nothing. layoutSubviews pins the button to the right edge when it is shown and
 * gives the field the remaining width.
 */
#include "platform/ui/SearchBar.h"

#include <algorithm>

#include "platform/render/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

namespace vk {

namespace {

constexpr double kMargin = 8;
constexpr double kFieldHeight = 28;
constexpr double kCancelWidth = 50;

// The magnifier at the start of the search field.
class MagnifierView : public View {
public:
    // Interaction is off, so touches on the magnifier fall through to the field.
    MagnifierView() : View(Rect{0, 0, 26, 26}) { setUserInteractionEnabled(false); }
    void draw(Painter& painter, const Rect& b) override {
        Color grey = Color::white(0.56f);
        Rect lens{b.x + 8, b.y + 7, 9, 9};
        painter.strokeEllipse(lens, grey, 1.5);
        // The handle runs diagonally from just inside the lens's lower-right corner, 4 points
        // along each axis.
        painter.drawLine({lens.maxX() - 1.5, lens.maxY() - 1.5}, {lens.maxX() + 2.5, lens.maxY() + 2.5}, grey, 1.5);
    }
};

} // namespace

SearchBar::SearchBar() : SearchBar(Rect{0, 0, 320, defaultHeight}) {}

SearchBar::SearchBar(const Rect& frame) : View(frame) { setUp(); }

void SearchBar::setUp() {
    setBackgroundColor(Color::white(0.79f));
    // Field and button are made once here and kept for the bar's whole life; textField() and
    // cancelButton() hand them out.
    field_ = std::make_shared<TextField>();
    field_->setBackgroundColor(Color::whiteColor());
    field_->setCornerRadius(5);
    field_->setFont(Font::system(14));
    field_->setClearButtonMode(TextField::ViewMode::WhileEditing);
    field_->setLeftView(std::make_shared<MagnifierView>());
    addSubview(field_);

    cancel_ = std::make_shared<Button>();
    cancel_->setTitle("取消");
    cancel_->setTitleColor(Color::rgba(0, 0.48f, 1));
    cancel_->setTitleColor(Color::rgba(0, 0.48f, 1, 0.4f), ControlState::Highlighted);
    // Hidden until setShowsCancelButton(true); layoutSubviews also ignores it while showsCancel_
    // is false.
    cancel_->setHidden(true);
    addSubview(cancel_);

    // The field and the button may outlive the bar (their owners are the
    // callers too): their blocks reach the bar through the anchor, which
    // goes away with the bar.
    auto forward = [anchor = std::weak_ptr<SearchBar*>(anchor_)](auto&& call) {
        // Fails once the bar is gone, because anchor_ was its only owner.
        auto bar = anchor.lock();
        if (!bar) return;
        // Nothing is sent while no delegate is set or the weak delegate has expired.
        if (auto d = (*bar)->delegate()) call(**bar, *d);
    };
    field_->addAction(ControlEvent::EditingDidBegin, [forward](Control&) {
        forward([](SearchBar& bar, SearchBarDelegate& d) { d.searchBarTextDidBeginEditing(bar); });
    });
    field_->addAction(ControlEvent::EditingDidEnd, [forward](Control&) {
        forward([](SearchBar& bar, SearchBarDelegate& d) { d.searchBarTextDidEndEditing(bar); });
    });
    field_->addAction(ControlEvent::EditingChanged, [forward](Control&) {
        // The text is read back through the bar when the event fires, so the delegate gets the
        // field's current contents.
        forward([](SearchBar& bar, SearchBarDelegate& d) { d.searchBarTextDidChange(bar, bar.text()); });
    });
    field_->setReturnHandler([forward](TextField&) {
        forward([](SearchBar& bar, SearchBarDelegate& d) { d.searchBarSearchButtonClicked(bar); });
    });
    cancel_->addAction(ControlEvent::TouchUpInside, [forward](Control&) {
        forward([](SearchBar& bar, SearchBarDelegate& d) { d.searchBarCancelButtonClicked(bar); });
    });
}

std::string SearchBar::text() const { return field_->text(); }
void SearchBar::setText(const std::string& text) { field_->setText(text); }
std::string SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(const std::string& placeholder) { field_->setPlaceholder(placeholder); }

void SearchBar::setShowsCancelButton(bool shows) {
    showsCancel_ = shows;
    cancel_->setHidden(!shows);
    // The field's width depends on whether the button takes room, so layout must run again.
    setNeedsLayout();
}

void SearchBar::setCancelButtonTitle(const std::string& title) { cancel_->setTitle(title); }

void SearchBar::endEditing() {
    // Resigns only when the field is first responder, so calling this when not editing does
    // nothing.
    if (field_->isFirstResponder()) field_->resignFirstResponder();
}

void SearchBar::layoutSubviews() {
    Rect b = bounds();
    double right = b.maxX() - kMargin;
    if (showsCancel_) {
        // Example: bounds 320 by 44 with the button shown puts it at x = 320 - 50 - 4 = 266 and
        // full height, so the field ends at 266.
        cancel_->setFrame({b.maxX() - kCancelWidth - kMargin / 2, b.y, kCancelWidth, b.height});
        right = cancel_->frame().x;
    }
    double h = std::min(kFieldHeight, b.height);
    // With the button: x 8, width 266 - 0 - 8 = 258, height 28, y = 22 - 14 = 8. Without it, right
    // is 312 and the width 304. The width never goes below zero on a narrow bar.
    field_->setFrame({b.x + kMargin, b.midY() - h / 2, std::max(0.0, right - b.x - kMargin), h});
}

// The height is always defaultHeight. A non-positive width asks to keep the current frame width.
Size SearchBar::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : frame().width, defaultHeight}; }

} // namespace vk
