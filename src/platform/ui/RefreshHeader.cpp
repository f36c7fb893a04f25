/*
 * Implements the pull-down header. place pins it above the content at y = −height, and scroll
 * callbacks move it between Idle and Pulling by the pulled distance. startRefreshing and
 * endRefreshing add and remove a top inset of its height. An optional second line shows a
 * last-updated text from a provider, refreshed each time loading ends.
 */
#include "platform/ui/RefreshHeader.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/ui/Label.h"

namespace vk {

namespace {
constexpr double kHeaderShowDuration = 0.25;
constexpr double kHeaderHideDuration = 0.4;
constexpr double kLineHeight = 20;
}

RefreshHeader::RefreshHeader() : RefreshControl(defaultHeight) {
    arrowPointsDownWhenIdle_ = true;
    timeLabel_ = View::make<Label>();
    timeLabel_->setFont(stateLabel()->font());
    timeLabel_->setTextColor(stateLabel()->textColor());
    timeLabel_->setAlignment(TextAlignment::Center);
    timeLabel_->setHidden(true);
    addSubview(timeLabel_);
}

RefreshHeader::RefreshHeader(std::function<void()> block) : RefreshHeader() {
    setRefreshingBlock(std::move(block));
}

void RefreshHeader::place() {
    ScrollView* sv = scrollView();
    if (!sv) return;
    setFrame({0, -height_, sv->bounds().width, height_});
}

void RefreshHeader::layoutContent() {
    RefreshControl::layoutContent();
    if (timeLabel_->isHidden()) return;
    Rect b = bounds();
    // With the time line shown, the two 20-point lines are centred together; a 60-high header puts
    // them at y = 10 and y = 30.
    double top = (b.height - 2 * kLineHeight) / 2;
    stateLabel()->setFrame({0, top, b.width, kLineHeight});
    timeLabel_->setFrame({0, top + kLineHeight, b.width, kLineHeight});
}

void RefreshHeader::setLastUpdatedTime(std::optional<double> time) {
    lastUpdated_ = time;
    updateTimeText();
}

void RefreshHeader::setLastUpdatedTextProvider(std::function<std::string(std::optional<double>)> provider) {
    provider_ = std::move(provider);
    updateTimeText();
}

void RefreshHeader::updateTimeText() {
    // Without a provider the time line is hidden, and the header shows the state line alone.
    timeLabel_->setHidden(!provider_);
    if (provider_) timeLabel_->setText(provider_(lastUpdated_));
    setNeedsLayout();
}

double RefreshHeader::pulledDistance(const ScrollView& sv) const {
    double baseTop = sv.contentInset().top - addedInset_;
    // Measures from the resting offset without this header's inset: with a top inset of 0, an
    // offset of −70 is a pull of 70.
    return -(sv.contentOffset().y + baseTop);
}

void RefreshHeader::scrollViewDidScroll(ScrollView& sv) {
    if (isHidden() || !sv.isDragging()) return;
    State s = state();
    if (s != State::Idle && s != State::Pulling) return;
    setState(pulledDistance(sv) >= height_ ? State::Pulling : State::Idle);
}

void RefreshHeader::scrollViewDidEndDragging(ScrollView& sv) {
    (void)sv;
    if (!isHidden() && state() == State::Pulling) startRefreshing(true);
}

void RefreshHeader::beginRefreshing() {
    if (state() == State::Refreshing) return;
    startRefreshing(false);
}

void RefreshHeader::startRefreshing(bool byPull) {
    setState(State::Refreshing);
    if (ScrollView* sv = scrollView()) {
        EdgeInsets in = sv->contentInset();
        addedInset_ = height_;
        in.top += height_;
        sv->setContentInset(in);
        // After a pull the scroll view settles into the new inset by itself.
        if (!byPull && !sv->isDragging()) {
            Point off = sv->contentOffset();
            // A begin from code scrolls up over 0.25 s to show the header, but only when it is not
            // already fully shown and no drag is in progress.
            if (off.y > -in.top) sv->moveContentOffset({off.x, -in.top}, kHeaderShowDuration);
        }
    }
    runRefreshingBlock();
}

void RefreshHeader::endRefreshing() {
    if (state() != State::Refreshing) return;
    setState(State::Idle);
    double now = Clock::current().now();
    // Each end stamps the clock's current time as the last update, and the time line is refreshed
    // at once.
    lastUpdated_ = now;
    updateTimeText();
    if (ScrollView* sv = scrollView()) {
        EdgeInsets in = sv->contentInset();
        in.top -= addedInset_;
        addedInset_ = 0;
        sv->setContentInset(in);
        Point off = sv->contentOffset();
        double min = sv->minimumContentOffset().y;
        if (!sv->isDragging() && off.y < min) sv->moveContentOffset({off.x, min}, kHeaderHideDuration);
    }
    if (timeChanged_) {
        // The time callback, if set, runs last, after the inset is given back and the state is
        // Idle.
        auto changed = timeChanged_;
        changed(now);
    }
}

} // namespace vk
