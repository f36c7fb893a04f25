/*
 * Shared machinery for pull-to-refresh controls. setState and setTitle feed updateLook, which sets
 * the text, arrow direction and spinner for the state. didMoveToSuperview registers the control
 * with its scroll view, so subclasses hear scrolls and reposition themselves through place().
 */
#include "platform/ui/RefreshControl.h"

#include <algorithm>

#include "platform/render/Painter.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"

namespace vk {

namespace {

constexpr Color kTextColor = Color::white(0.35f);
constexpr double kArrowSide = 24;
constexpr double kArrowGap = 20;

// The arrow beside the text: down means "pull", up means "let go".
class RefreshArrow : public View {
public:
    bool pointsDown = true;

    RefreshArrow() { setUserInteractionEnabled(false); }
    void draw(Painter& painter, const Rect& b) override {
        double cx = b.midX();
        double top = b.y + 3, bottom = b.maxY() - 3;
        double tip = pointsDown ? bottom : top;
        double tail = pointsDown ? top : bottom;
        // The wings sit on the tail side of the tip: above it when the arrow points down, below it
        // when it points up.
        double wing = pointsDown ? -6 : 6;
        painter.drawLine({cx, tail}, {cx, tip}, kTextColor, 2);
        painter.drawLine({cx - 6, tip + wing}, {cx, tip}, kTextColor, 2);
        painter.drawLine({cx + 6, tip + wing}, {cx, tip}, kTextColor, 2);
    }
};

} // namespace

RefreshControl::RefreshControl(double height) : height_(height) {
    setFrame({0, 0, 0, height});
    stateLabel_ = View::make<Label>();
    stateLabel_->setFont(Font::bold(14));
    stateLabel_->setTextColor(kTextColor);
    stateLabel_->setAlignment(TextAlignment::Center);
    addSubview(stateLabel_);
    arrow_ = View::make<RefreshArrow>();
    addSubview(arrow_);
    spinner_ = View::make<ActivityIndicator>(ActivityIndicator::Style::Gray);
    addSubview(spinner_);
}

RefreshControl::~RefreshControl() = default;

void RefreshControl::setTitle(const std::string& title, State state) {
    titles_[int(state)] = title;
    updateLook();
}

std::string RefreshControl::title(State state) const { return titles_[int(state)]; }

ScrollView* RefreshControl::scrollView() const { return dynamic_cast<ScrollView*>(superview()); }

void RefreshControl::setState(State state) {
    if (state == state_) return;
    state_ = state;
    updateLook();
}

void RefreshControl::runRefreshingBlock() {
    if (!block_) return;
    auto keep = weak_from_this().lock();
    // The block is copied before the call so it keeps running even if it replaces itself through
    // setRefreshingBlock; the lock keeps the control alive meanwhile.
    auto block = block_;
    block();
}

void RefreshControl::updateLook() {
    stateLabel_->setText(titles_[int(state_)]);
    auto* arrow = static_cast<RefreshArrow*>(arrow_.get());
    bool pulling = state_ == State::Pulling;
    // Pulling flips the idle direction. A header's arrow points down at rest and up when Pulling;
    // a footer's arrow does the reverse.
    arrow->pointsDown = arrowPointsDownWhenIdle_ != pulling;
    arrow->setHidden(state_ == State::Refreshing || state_ == State::NoMoreData);
    arrow->setNeedsDisplay();
    if (state_ == State::Refreshing) spinner_->startAnimating();
    else spinner_->stopAnimating();
    setNeedsLayout();
}

void RefreshControl::didMoveToSuperview() {
    // Detaches from the scroll view observed before, so a control moved between scroll views is
    // never registered with two.
    if (auto old = std::dynamic_pointer_cast<ScrollView>(observed_.lock())) old->removeObserver(this);
    observed_.reset();
    ScrollView* sv = scrollView();
    auto self = std::static_pointer_cast<RefreshControl>(weak_from_this().lock());
    // Only a control under a scroll view and owned by a shared pointer, as View::make gives,
    // registers; the scroll view holds it weakly.
    if (!sv || !self) return;
    sv->addObserver(std::weak_ptr<ScrollView::Observer>(std::shared_ptr<ScrollView::Observer>(self)));
    observed_ = sv->weakSelf();
    updateLook();
    place();
}

void RefreshControl::scrollViewGeometryDidChange(ScrollView& scrollView) {
    (void)scrollView;
    place();
}

void RefreshControl::layoutSubviews() { layoutContent(); }

void RefreshControl::layoutContent() {
    Rect b = bounds();
    stateLabel_->setFrame({0, 0, b.width, b.height});
    double textWidth = stateLabel_->sizeThatFits({b.width, b.height}).width;
    // The arrow sits left of the centred text. A width of 320 and a text width of 100 give x = 160
    // − 50 − 20 − 24 = 66; on narrow views x stops at 0.
    double x = std::max(0.0, b.width / 2 - textWidth / 2 - kArrowGap - kArrowSide);
    arrow_->setFrame({x, (b.height - kArrowSide) / 2, kArrowSide, kArrowSide});
    double side = ActivityIndicator::sideFor(ActivityIndicator::Style::Gray);
    spinner_->setFrame({x + (kArrowSide - side) / 2, (b.height - side) / 2, side, side});
}

} // namespace vk
