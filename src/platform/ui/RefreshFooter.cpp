/*
 * Implements the load-more footer. place keeps it under the content, scroll callbacks switch
 * between Idle and Pulling by the overshoot, and startRefreshing and giveRoomBack grow and shrink
 * the bottom inset, tracked in addedInset_.
 */
#include "platform/ui/RefreshFooter.h"

#include <algorithm>

namespace vk {

namespace {
constexpr double kShowDuration = 0.25;
constexpr double kHideDuration = 0.4;

// The height of the content area between the insets the control did not add.
double visibleHeight(const ScrollView& sv, double added) {
    EdgeInsets in = sv.contentInset();
    return sv.bounds().height - in.top - (in.bottom - added);
}
} // namespace

RefreshFooter::RefreshFooter() : RefreshControl(defaultHeight) { arrowPointsDownWhenIdle_ = false; }

RefreshFooter::RefreshFooter(std::function<void()> block) : RefreshFooter() { setRefreshingBlock(std::move(block)); }

void RefreshFooter::place() {
    ScrollView* sv = scrollView();
    if (!sv) return;
    // With content 400 high and 600 of visible height, the footer sits at y = 600, at the bottom
    // of the view rather than under the last row.
    double y = std::max(sv->contentSize().height, visibleHeight(*sv, addedInset_));
    setFrame({0, y, sv->bounds().width, height_});
}

double RefreshFooter::overshoot(const ScrollView& sv) const {
    EdgeInsets in = sv.contentInset();
    double baseBottom = in.bottom - addedInset_;
    // maxY is the largest offset without the footer's inset. Content 1000, a 600-high view and no
    // insets give 400, so an offset of 450 overshoots by 50, enough for a 44-high footer to turn
    // Pulling.
    double maxY = std::max(-in.top, sv.contentSize().height + baseBottom - sv.bounds().height);
    return sv.contentOffset().y - maxY;
}

void RefreshFooter::scrollViewDidScroll(ScrollView& sv) {
    if (isHidden() || !sv.isDragging()) return;
    State s = state();
    if (s != State::Idle && s != State::Pulling) return;
    setState(overshoot(sv) >= height_ ? State::Pulling : State::Idle);
}

void RefreshFooter::scrollViewDidEndDragging(ScrollView& sv) {
    (void)sv;
    if (!isHidden() && state() == State::Pulling) startRefreshing(true);
}

void RefreshFooter::beginRefreshing() {
    if (state() == State::Refreshing || state() == State::NoMoreData) return;
    startRefreshing(false);
}

void RefreshFooter::startRefreshing(bool byPull) {
    setState(State::Refreshing);
    if (ScrollView* sv = scrollView()) {
        // Room for the footer below the content, and for the gap between
        // short content and the bottom of the view.
        double gap = std::max(0.0, visibleHeight(*sv, addedInset_) - sv->contentSize().height);
        EdgeInsets in = sv->contentInset();
        // Only the difference from what is already added goes in, so the footer's room is never
        // counted twice. With a gap of 200, the added inset becomes 244.
        in.bottom += height_ + gap - addedInset_;
        addedInset_ = height_ + gap;
        sv->setContentInset(in);
        // A begin from code scrolls the footer into view over 0.25 s, unless a drag is in
        // progress.
        if (!byPull && !sv->isDragging()) {
            Point off = sv->contentOffset();
            sv->moveContentOffset({off.x, sv->maximumContentOffset().y}, kShowDuration);
        }
    }
    runRefreshingBlock();
}

void RefreshFooter::giveRoomBack() {
    ScrollView* sv = scrollView();
    if (!sv || addedInset_ == 0) return;
    EdgeInsets in = sv->contentInset();
    in.bottom -= addedInset_;
    addedInset_ = 0;
    sv->setContentInset(in);
    Point off = sv->contentOffset();
    double max = sv->maximumContentOffset().y;
    // If the offset is now past the end, it eases back over 0.4 s, unless a drag is in progress.
    if (!sv->isDragging() && off.y > max) sv->moveContentOffset({off.x, max}, kHideDuration);
}

void RefreshFooter::endRefreshing() {
    if (state() != State::Refreshing) return;
    setState(State::Idle);
    giveRoomBack();
}

void RefreshFooter::noticeNoMoreData() {
    setState(State::NoMoreData);
    giveRoomBack();
}

void RefreshFooter::resetNoMoreData() {
    if (state() == State::NoMoreData) setState(State::Idle);
}

} // namespace vk
