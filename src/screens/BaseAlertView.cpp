/*
 * Builds a modal alert panel and shows it on one overlay window shared by all alerts. The panel
 * has an optional title, an optional content view and a row of equally wide buttons, with the
 * cancel item first. show() reuses or creates the overlay, clears whatever alert it holds, and
 * scales the panel in. A button tap runs its item's action and, unless manualDisMiss_ is set,
 * dismiss() slides the alert down. finishDismiss() then removes the alert, hides the overlay only
 * if no newer show happened, and makes the window that was key at show time key again.
 */
#include "screens/BaseAlertView.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "widgets/LineView.h"
#include "widgets/Theme.h"
#include "wiring/AppWindow.h"

namespace vk {

namespace {

// The one overlay window of all alerts; the application owns it while it
// shows.
std::weak_ptr<Window> gOverlay;
// Counts the shows, so that a closing animation that ends after a newer
// show leaves the overlay alone.
unsigned long gShowGeneration = 0;

// The overlay is returned only while it is alive and still among the application's windows;
// otherwise gOverlay is cleared so show() builds a new one.
std::shared_ptr<Window> liveOverlay() {
    auto overlay = gOverlay.lock();
    if (!overlay) return nullptr;
    const auto& windows = Application::shared().windows();
    if (std::find(windows.begin(), windows.end(), overlay) == windows.end()) {
        // No longer on the screen (the application was reset): start anew.
        gOverlay.reset();
        return nullptr;
    }
    return overlay;
}

} // namespace

BaseAlertView::BaseAlertView(std::optional<std::string> title, std::shared_ptr<View> contentView,
                             AlertButtonItem cancelItem, std::vector<AlertButtonItem> otherItems)
    : View(Screen::main().bounds()), title_(std::move(title)), contentView_(std::move(contentView)) {
    // The cancel item always comes first, so it gets tag 0, the leftmost button, and the buttons
    // are never zero in number.
    buttonsArray_.push_back(std::move(cancelItem));
    for (auto& item : otherItems) buttonsArray_.push_back(std::move(item));
    buildViews();
    updateLayout();
}

// The button actions capture a raw `this`; removing them keeps any later tap from reaching a
// destroyed alert.
BaseAlertView::~BaseAlertView() {
    for (auto& b : buttons_) b->removeAllActions();
}

void BaseAlertView::buildViews() {
    const double screenWidth = frame().width;
    // The panel starts at a provisional height; updateLayout() sets its real height and centre.
    containerView_ = View::make<View>(
        Rect{kPanelMargin, kPanelInitialY, screenWidth - 2 * kPanelMargin, kPanelInitialHeight});
    containerView_->setBackgroundColor(Color::whiteColor());
    containerView_->setCornerRadius(kPanelCornerRadius);
    containerView_->setClipsToBounds(true);
    addSubview(containerView_);
    containerView_->setCenter(bounds().center());
    const double panelWidth = containerView_->frame().width;

    if (title_) {
        titleLabel_ = View::make<Label>(Rect{0, 0, panelWidth, kTitleHeight});
        titleLabel_->setNumberOfLines(2);
        titleLabel_->setAlignment(TextAlignment::Center);
        titleLabel_->setTextColor(Theme::alertTitle());
        titleLabel_->setText(*title_);
        containerView_->addSubview(titleLabel_);
        containerView_->addSubview(View::make<LineView>(Rect{0, kTitleHeight, panelWidth, 0.5}));
        // With a title the content starts below it; otherwise startY_ keeps its initial value.
        startY_ = kStartYWithTitle;
    }

    if (contentView_) containerView_->addSubview(contentView_);

    // The row's y here is provisional; updateLayout() pins it to the panel's bottom.
    bottomView_ = View::make<View>(
        Rect{0, containerView_->frame().height - startY_, panelWidth, kButtonRowHeight});
    bottomView_->addSubview(View::make<LineView>(Rect{0, 0, panelWidth, 0.5}));
    containerView_->addSubview(bottomView_);

    // For example, a panel 300 wide with three items gives buttons 100 wide, with separators at x
    // 100 and 200.
    const double count = double(buttonsArray_.size());
    const double width = panelWidth / count;
    for (size_t i = 0; i < buttonsArray_.size(); ++i) {
        if (i >= 1) bottomView_->addSubview(View::make<LineView>(Rect{width * double(i), 0, 0.5, kButtonRowHeight}));
        auto button = View::make<Button>(Rect{width * double(i), 0, width, kButtonHeight});
        button->setTitleColor(Theme::link());
        button->setTag(int(i));
        button->setTitle(buttonsArray_[i].label);
        // The tag is the item's index, which buttonClicked() maps back into buttonsArray_.
        button->addAction(ControlEvent::TouchUpInside, [this](Control& sender) { buttonClicked(sender.tag()); });
        bottomView_->addSubview(button);
        buttons_.push_back(button);
    }
}

void BaseAlertView::setContentView(std::shared_ptr<View> view) {
    if (!view) return;
    // The old content view is removed only when it is a different view and still sits in the
    // panel.
    if (contentView_ && contentView_ != view && contentView_->superview() == containerView_.get())
        contentView_->removeFromSuperview();
    contentView_ = std::move(view);
    Rect f = contentView_->frame();
    f.y = startY_;
    contentView_->setFrame(f);
    containerView_->addSubview(contentView_);
    updateLayout();
}

Button* BaseAlertView::button(int index) const {
    return index >= 0 && size_t(index) < buttons_.size() ? buttons_[size_t(index)].get() : nullptr;
}

void BaseAlertView::updateLayout() {
    // The panel's height is startY_ plus the content's height plus kPanelExtraHeight, so the
    // button row fits below the content.
    const double contentHeight = contentView_ ? contentView_->frame().height : 0;
    Rect panel = containerView_->frame();
    panel.height = startY_ + contentHeight + kPanelExtraHeight;
    containerView_->setFrame(panel);
    if (contentView_) {
        Rect c = contentView_->frame();
        c.y = startY_;
        contentView_->setFrame(c);
    }
    Rect row = bottomView_->frame();
    // The button row sits flush with the panel's new bottom edge.
    row.y = panel.height - kButtonRowHeight;
    bottomView_->setFrame(row);
    // After the height changes, the panel is centred again.
    containerView_->setCenter(bounds().center());
}

void BaseAlertView::buttonClicked(int tag) {
    // A tap while the alert slides away does nothing.
    if (dismissing_ || tag < 0 || size_t(tag) >= buttonsArray_.size()) return;
    // The shared_ptr keeps the alert alive while an action drops its last reference and while
    // dismiss() runs.
    auto keep = shared_from_this();
    // The action is copied, so the copy is what runs.
    auto action = buttonsArray_[size_t(tag)].action;
    if (action) action();
    if (!manualDisMiss_) dismiss();
}

std::shared_ptr<Window> BaseAlertView::overlayWindow() { return liveOverlay(); }

bool BaseAlertView::isShowing() const {
    auto overlay = liveOverlay();
    return overlay && superview() == overlay.get();
}

void BaseAlertView::show() {
    auto self = shared_from_this();
    // The window that is key now is remembered so finishDismiss() can give key status back to it.
    keyWindow_.reset();
    if (Window* window = AppWindow::window()) keyWindow_ = window->weakSelfAs<Window>();

    auto overlay = liveOverlay();
    if (overlay) {
        // The alert showing now goes at once, without its closing animation.
        auto shown = overlay->subviews();
        for (auto& v : shown) v->removeFromSuperview();
    } else {
        overlay = View::make<Window>(Screen::main().bounds());
        overlay->setBackgroundColor(Theme::alertDim());
        overlay->setLevel(Window::LevelAlert + 1);
        gOverlay = overlay;
    }
    // A new generation makes any closing animation that ends later leave this show's overlay
    // alone.
    ++gShowGeneration;
    dismissing_ = false;
    // Any slide-out still running on this alert is dropped, and dismissing_ is reset, so a
    // re-shown alert starts clean.
    removeAllAnimations();

    overlay->makeKeyAndVisible();
    setFrame(overlay->bounds());
    overlay->addSubview(self);

    setScaleTransform(kShowStartScale);
    setAlpha(0);
    View::animate(kShowDuration, [this] {
        setScaleTransform(1);
        setAlpha(1);
    });
}

void BaseAlertView::dismiss() {
    auto overlay = liveOverlay();
    // Dismissing does nothing unless this alert is on the live overlay and not already closing.
    if (dismissing_ || !overlay || superview() != overlay.get()) return;
    dismissing_ = true;
    Rect down = frame();
    // The panel's view slides down to the overlay's bottom edge, out of sight.
    down.y = overlay->frame().height;
    View::animate(
        kDismissDuration, [this, down] { setFrame(down); },
        scope().guard([this, generation = gShowGeneration](bool) { finishDismiss(generation); }));
}

void BaseAlertView::finishDismiss(unsigned long generation) {
    // Another show since the closing began: that alert owns the overlay now.
    if (!dismissing_ || generation != gShowGeneration) return;
    dismissing_ = false;
    // removeFromSuperview() may drop the overlay's reference, so `keep` holds the alert until the
    // end.
    auto keep = shared_from_this();
    auto overlay = liveOverlay();
    removeFromSuperview();
    if (overlay) {
        overlay->setHidden(true);
        overlay->resignKey();
    }
    // The next show() builds a fresh overlay window.
    gOverlay.reset();
    if (auto app = keyWindow_.lock()) app->makeKeyAndVisible();
}

} // namespace vk
