/*
 * Scrolls a clipped view's content by moving its bounds origin, driven by touches, by calls and by
 * timed animations. Touches reach handle(), which follows one finger in track_: began() records
 * it, moved() decides between a tap, a swipe and a drag and then follows the finger with rubber
 * banding, and ended() either settles the content with a deceleration, paging or bounce-back
 * animation or reports a tap. Immediate moves go through applyOffset() and timed ones through
 * startOffsetAnimation(), and both move the indicators and tell the delegate and observers. Each
 * animation carries a generation number, so the finished callback of one that was replaced or
 * stopped does nothing.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace vk {

namespace {

// How far the content travels after the finger lifts, per point/second of speed.
constexpr double kDecelerationTravel = 0.325;
// Below this speed (points/second) a lifted finger leaves the content where it is.
constexpr double kMinimumFlingSpeed = 50;
// A paging drag faster than this goes to the next page in its direction.
constexpr double kPagingFlingSpeed = 300;
// Seconds over which the finger's speed is measured.
constexpr double kVelocityWindow = 0.1;
// Seconds for content outside its range to return. Also the settle time of a drag that ends
// outside the range with no speed.
constexpr double kBounceBackDuration = 0.4;
// Indicator sizes are in points. The fade and linger times are in seconds, and the linger is the
// pause before scrollBy() fades the bars.
constexpr double kIndicatorThickness = 3;
constexpr double kIndicatorMargin = 2.5;
constexpr double kIndicatorMinimumLength = 12;
constexpr double kIndicatorFadeDuration = 0.25;
constexpr double kIndicatorLinger = 0.5;

// Gives the finger's translation between two locations, for the touch arithmetic below.
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

} // namespace

// Scrolling only moves the bounds origin over the subviews, so clipping is what hides the content
// outside the visible area.
ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
    // beginDrag() put the main run loop into tracking mode, and a view that goes mid-drag would
    // otherwise leave it there.
    if (track_.dragging) RunLoop::main().setMode(RunLoop::Mode::Default);
}

// ---- geometry ---------------------------------------------------------------

void ScrollView::setContentSize(Size size) {
    // An unchanged size sends no layout request and no geometry notice.
    if (size == contentSize_) return;
    contentSize_ = size;
    setNeedsLayout();
    // Content that shrank below the offset brings the offset back, unless the
    // finger or an animation moves it.
    if (!track_.dragging && !offsetAnimating()) {
        Point clamped = clampOffset(contentOffset());
        if (clamped != contentOffset()) applyOffset(clamped);
    }
    notifyGeometry();
}

void ScrollView::setContentInset(EdgeInsets inset) {
    if (inset == inset_) return;
    inset_ = inset;
    setNeedsLayout();
    notifyGeometry();
}

void ScrollView::boundsSizeDidChange() {
    View::boundsSizeDidChange();
    notifyGeometry();
}

// Insets allow offsets below zero: with a top inset of 20 the content can rest at y -20, which
// shows the inset area above it.
Point ScrollView::minimumContentOffset() const { return {-inset_.left, -inset_.top}; }

Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    Rect b = bounds();
    // The far end is the content plus its trailing inset minus the bounds, never below the
    // minimum. Content 1000 high with a bottom inset of 50 and bounds 600 high gives max y 450,
    // while content 300 high gives max y equal to min y.
    return {std::max(lo.x, contentSize_.width + inset_.right - b.width),
            std::max(lo.y, contentSize_.height + inset_.bottom - b.height)};
}

bool ScrollView::canScrollHorizontally() const {
    // alwaysBounce lets short content be dragged anyway. Otherwise the content plus both insets
    // must be wider than the bounds.
    return alwaysBounceHorizontal_ || contentSize_.width + inset_.left + inset_.right > bounds().width;
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ || contentSize_.height + inset_.top + inset_.bottom > bounds().height;
}

Point ScrollView::clampOffset(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

Point ScrollView::rubberBand(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    auto band = [this](double v, double a, double b) {
        // Past an edge the content moves half as far as the finger: with min 0, a target of -40
        // gives -20. With bounces_ off it stops at the edge.
        if (v < a) return bounces_ ? a - (a - v) / 2 : a;
        if (v > b) return bounces_ ? b + (v - b) / 2 : b;
        return v;
    };
    return {band(p.x, lo.x, hi.x), band(p.y, lo.y, hi.y)};
}

// ---- moving the content ------------------------------------------------------

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (animated) {
        // While an animation runs, an animated move to the same offset still restarts it, because
        // contentOffset() already reads the running animation's target.
        if (offset == contentOffset() && !offsetAnimating()) return;
        startOffsetAnimation(offset, scrollAnimationDuration, Curve::EaseInOut, AnimationKind::Scrolling);
        return;
    }
    if (offsetAnimating()) {
        // Stop where the content shows now, then jump.
        Point shown = presentationContentOffset();
        stopOffsetAnimation();
        setBoundsOrigin(shown);
    }
    stopOffsetAnimation();
    applyOffset(offset);
}

// A quiet move: Silent animations send the delegate no end message, and a finger that lands on
// them does not stop them (see began).
void ScrollView::moveContentOffset(Point offset, double duration) {
    if (duration <= 0) {
        setContentOffset(offset, false);
        return;
    }
    if (offset == contentOffset() && !offsetAnimating()) return;
    startOffsetAnimation(offset, duration, Curve::EaseOut, AnimationKind::Silent);
}

// Immediate offset changes all come here: the indicators follow, subclasses hear
// contentOffsetDidChange and the delegate and observers get didScroll. An equal offset sends none
// of this.
void ScrollView::applyOffset(Point offset) {
    if (offset == contentOffset()) return;
    setBoundsOrigin(offset);
    layoutIndicators();
    contentOffsetDidChange();
    setNeedsLayout();
    notifyDidScroll();
}

bool ScrollView::offsetAnimating() const {
    // The planned end time also counts, so this turns false once the duration has passed, even
    // before offsetAnimationFinished() clears animation_.
    return animation_ != AnimationKind::None && Clock::current().now() < animationEndsAt_;
}

void ScrollView::startOffsetAnimation(Point target, double duration, Curve curve, AnimationKind kind) {
    // The finished callback must match this generation, and any later start or stop raises it, so
    // the callback of a replaced animation is dropped.
    unsigned generation = ++animationGeneration_;
    animation_ = kind;
    animationEndsAt_ = Clock::current().now() + duration;
    showIndicators();
    // The callback holds the view weakly, so a pending animation does not keep it alive.
    std::weak_ptr<View> weak = weakSelf();
    View::animate(
        duration, [&] { setBoundsOrigin(target); },
        [weak, generation](bool) {
            if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
                self->offsetAnimationFinished(generation);
        },
        0, curve);
    // The model offset is already the target here, which is why code that needs what is on screen
    // reads presentationContentOffset() instead.
    contentOffsetDidChange();
    setNeedsLayout();
    notifyDidScroll();
}

void ScrollView::stopOffsetAnimation() {
    // Only forgets the animation. Callers that must stop it visibly set the shown origin
    // themselves, as setContentOffset() and began() do.
    if (animation_ == AnimationKind::None) return;
    ++animationGeneration_;
    animation_ = AnimationKind::None;
    animationEndsAt_ = 0;
}

void ScrollView::offsetAnimationFinished(unsigned generation) {
    // A stale generation means a later animation owns animation_, and clearing it here would end
    // that one's state too early.
    if (generation != animationGeneration_ || animation_ == AnimationKind::None) return;
    AnimationKind kind = animation_;
    animation_ = AnimationKind::None;
    setNeedsLayout();
    // The bars stay up while a finger still drags.
    if (!track_.dragging) hideIndicators(0);
    auto d = delegate_.lock();
    if (!d) return;
    if (kind == AnimationKind::Deceleration) d->scrollViewDidEndDecelerating(*this);
    if (kind == AnimationKind::Scrolling) d->scrollViewDidEndScrollingAnimation(*this);
}

bool ScrollView::scrollBy(double dy) {
    // Scrolls vertically, or horizontally when only that axis has room. Returns false when
    // disabled or when nothing moves: at max y 450 and offset 440, dy 30 clamps to 450 and returns
    // true, and the next call returns false.
    if (!scrollEnabled_ || dy == 0) return false;
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Starting from the shown offset continues from where a running animation has got to, rather
    // than from its target.
    Point from = offsetAnimating() ? presentationContentOffset() : contentOffset();
    Point to = from;
    if (hi.y > lo.y) to.y += dy;
    else if (hi.x > lo.x) to.x += dy;
    else return false;
    to = clampOffset(to);
    if (to == from) return false;
    setContentOffset(to, false);
    showIndicators();
    hideIndicators(kIndicatorLinger);
    return true;
}

// Moves the least needed to bring rect inside the bounds less the insets: visible y 0 to 600 and
// rect y 700 to 750 give target y 150. The leading-edge checks run second, so a rect taller than
// the view shows its top.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect b = bounds();
    Rect visible = b.inset(inset_);
    Point target = contentOffset();
    if (rect.maxX() > visible.maxX()) target.x += rect.maxX() - visible.maxX();
    if (rect.minX() < visible.minX() + (target.x - b.x)) target.x = rect.minX() - inset_.left;
    if (rect.maxY() > visible.maxY()) target.y += rect.maxY() - visible.maxY();
    if (rect.minY() < visible.minY() + (target.y - b.y)) target.y = rect.minY() - inset_.top;
    setContentOffset(clampOffset(target), animated);
}

// ---- observers and delegate ------------------------------------------------------

void ScrollView::addObserver(std::weak_ptr<Observer> observer) { observers_.push_back(std::move(observer)); }

void ScrollView::removeObserver(const Observer* observer) {
    // Observers that have gone are dropped at the same time.
    std::erase_if(observers_, [&](const auto& w) {
        auto o = w.lock();
        return !o || o.get() == observer;
    });
}

template <class F>
void ScrollView::forEachObserver(F f) {
    // Iterating a copy lets a callback add or remove observers. Expired entries are swept
    // afterwards.
    auto copy = observers_;
    for (auto& w : copy)
        if (auto o = w.lock()) f(*o);
    std::erase_if(observers_, [](const auto& w) { return w.expired(); });
}

void ScrollView::notifyDidScroll() {
    if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
    forEachObserver([this](Observer& o) { o.scrollViewDidScroll(*this); });
}

void ScrollView::notifyGeometry() {
    // Size and inset changes reach only observers; the delegate gets no call for them.
    forEachObserver([this](Observer& o) { o.scrollViewGeometryDidChange(*this); });
}

// ---- touches -------------------------------------------------------------------------

void ScrollView::touchesBegan(const Touch& touch) {
    Touch t = touch;
    // Each entry point stamps its own phase, so handle() goes by the method called rather than by
    // the phase the touch carried.
    t.phase = Touch::Phase::Began;
    handle(t);
}

void ScrollView::touchesMoved(const Touch& touch) {
    Touch t = touch;
    t.phase = Touch::Phase::Moved;
    handle(t);
}

void ScrollView::touchesEnded(const Touch& touch) {
    Touch t = touch;
    t.phase = Touch::Phase::Ended;
    handle(t);
}

void ScrollView::touchesCancelled(const Touch& touch) {
    // Once this view drags, the touch is its own: a cancel that the view the
    // touch began in passes up the chain (the hand-over) does not end it.
    auto from = touch.view.lock();
    if ((track_.dragging || track_.swiping) && from && from.get() != this) return;
    Touch t = touch;
    t.phase = Touch::Phase::Cancelled;
    handle(t);
}

// Offered a move of a touch that may be new to this view: it replays the previous location as a
// Began that did not reach the view (so it can never tap), then the move, and claims the touch
// once a drag or swipe starts. handoffPending_ then swallows the Began the window sends on handing
// it over.
bool ScrollView::shouldClaimDrag(const Touch& touch) {
    auto keep = weak_from_this().lock();
    // Matching either location accepts the move whether or not this view has already handled it.
    bool continuing = track_.active && (touch.previousLocation == track_.lastLocation ||
                                        touch.location == track_.lastLocation);
    if (!continuing) {
        // A touch not seen before (it began on a view that keeps its touches).
        Touch start = touch;
        start.phase = Touch::Phase::Began;
        start.location = touch.previousLocation;
        began(start, false);
        if (!track_.active) return false;
    }
    Touch move = touch;
    move.phase = Touch::Phase::Moved;
    if (!isRepeat(move)) moved(move);
    bool claimed = track_.dragging || track_.swiping;
    if (claimed) handoffPending_ = true;
    return claimed;
}

bool ScrollView::isRepeat(const Touch& touch) const {
    // The same phase, place and time means the event was already handled, for instance once
    // through shouldClaimDrag() and again through the touch methods.
    return track_.lastPhase == touch.phase && track_.lastLocation == touch.location &&
           track_.lastTimestamp == touch.timestamp;
}

void ScrollView::handle(const Touch& touch) {
    auto keep = weak_from_this().lock();  // a delegate may drop this view meanwhile
    switch (touch.phase) {
    case Touch::Phase::Began:
        if (handoffPending_ && track_.active) {
            // The window hands over a touch this view claimed: it goes on.
            handoffPending_ = false;
            return;
        }
        if (track_.active && isRepeat(touch)) return;
        began(touch, true);
        break;
    case Touch::Phase::Moved:
        if (!track_.active || isRepeat(touch)) return;
        moved(touch);
        break;
    case Touch::Phase::Ended:
    case Touch::Phase::Cancelled:
        if (!track_.active) return;
        ended(touch, touch.phase == Touch::Phase::Cancelled);
        break;
    }
}

void ScrollView::began(const Touch& touch, bool reachedView) {
    // A new finger cancels the one being followed, so only one finger drives the view at a time.
    if (track_.active) ended(touch, true);  // one finger at a time
    handoffPending_ = false;
    // Reset before ignoresTouch(), so an ignored touch leaves no state behind.
    track_ = Track{};
    if (ignoresTouch(touch)) return;
    track_.active = true;
    track_.reachedView = reachedView;
    track_.start = track_.lastLocation = touch.location;
    track_.lastTimestamp = touch.timestamp;
    track_.lastPhase = Touch::Phase::Began;
    track_.samples.push_back({touch.timestamp, touch.location});
    // Silent moves are left running under the finger.
    if (offsetAnimating() && animation_ != AnimationKind::Silent) {
        // A finger on moving content stops it where it is.
        Point shown = presentationContentOffset();
        stopOffsetAnimation();
        applyOffset(shown);
        // A touch that stops moving content only stops it and is never taken as a tap.
        track_.stoppedMotion = true;
    }
    // Read after any stop, so it is the offset actually shown. Paging uses it to limit a drag to
    // one page.
    track_.startOffset = contentOffset();
    if (reachedView) contentTouchBegan(touch.locationIn(this));
}

void ScrollView::moved(const Touch& touch) {
    track_.lastLocation = touch.location;
    track_.lastTimestamp = touch.timestamp;
    track_.lastPhase = Touch::Phase::Moved;
    track_.samples.push_back({touch.timestamp, touch.location});
    // Keeps at most 16 samples. velocity() reads only those within kVelocityWindow of the last
    // one.
    if (track_.samples.size() > 16) track_.samples.erase(track_.samples.begin());
    Point translation = touch.location - track_.start;

    if (track_.swiping) {
        swipeMoved(translation);
        return;
    }
    if (!track_.dragging) {
        // The swipe test comes before the drag threshold, so a subclass's beginsSwipe() can take
        // the touch even where the content would scroll.
        if (track_.reachedView && beginsSwipe(translation)) {
            track_.swiping = true;
            contentTouchAbandoned();
            swipeMoved(translation);
            return;
        }
        bool far = std::abs(translation.x) > dragThreshold || std::abs(translation.y) > dragThreshold;
        if (far && !track_.wandered) {
            // Moved too far to be a tap, even when nothing scrolls.
            track_.wandered = true;
            contentTouchAbandoned();
        }
        if (!scrollEnabled_) return;
        // An axis needs both room to scroll and movement past dragThreshold: on vertical-only
        // content with a threshold of 10, a sideways move of 30 counts as wandering but does not
        // drag.
        bool horizontal = canScrollHorizontally() && std::abs(translation.x) > dragThreshold;
        bool vertical = canScrollVertically() && std::abs(translation.y) > dragThreshold;
        if (horizontal || vertical) beginDrag(touch);
        return;
    }
    // Measured from the anchor where the drag began rather than from the touch start, so crossing
    // the threshold makes no jump. Anchor y 300, anchorOffset y 100 and a finger at y 260 give
    // target y 140.
    Point moved = touch.location - track_.anchor;
    Point target = track_.anchorOffset;
    if (canScrollHorizontally()) target.x -= moved.x;
    if (canScrollVertically()) target.y -= moved.y;
    applyOffset(rubberBand(target));
}

void ScrollView::beginDrag(const Touch& touch) {
    track_.dragging = true;
    track_.anchor = touch.location;
    track_.anchorOffset = contentOffset();
    contentTouchAbandoned();
    // Tracking mode holds default-mode timers back until the drag ends.
    RunLoop::main().setMode(RunLoop::Mode::Tracking);
    showIndicators();
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::endTracking() {
    if (track_.dragging) RunLoop::main().setMode(RunLoop::Mode::Default);
    // startOffset survives the reset because settleTarget() reads it for paging after tracking has
    // ended.
    Point startOffset = track_.startOffset;
    track_ = Track{};
    track_.startOffset = startOffset;
    handoffPending_ = false;
}

void ScrollView::ended(const Touch& touch, bool cancelled) {
    // The lift counts: a finger held still before lifting has no speed.
    if (!cancelled) track_.samples.push_back({touch.timestamp, touch.location});
    Point translation = touch.location - track_.start;
    // A copy, since endTracking() clears track_ before the branches below read it.
    Track track = track_;

    if (track.swiping) {
        endTracking();
        swipeEnded(translation, cancelled);
        return;
    }
    if (track.dragging) {
        // A cancelled drag gets no speed, so it only settles into range or onto a page.
        Point v = cancelled ? Point{} : velocity();
        endTracking();
        forEachObserver([this](Observer& o) { o.scrollViewDidEndDragging(*this); });
        Point target = settleTarget(v);
        Point now = contentOffset();
        // This is false when the content already rests at its target, as after a slow lift inside
        // the range.
        bool willDecelerate = target != now;
        if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(*this, willDecelerate);
        if (!willDecelerate) {
            hideIndicators(0);
            return;
        }
        double duration;
        if (paging_) {
            duration = scrollAnimationDuration;
        } else if (clampOffset(now) != now) {
            // Content outside the range takes the fixed bounce-back time.
            duration = kBounceBackDuration;
        } else {
            double speed = std::hypot(v.x, v.y);
            double distance = std::hypot(target.x - now.x, target.y - now.y);
            // Twice the distance over the speed is the time a steady deceleration from that speed
            // needs to cover the distance, held to 0.2 to 1.5 s. A speed of 2000 travels 650
            // points in 0.65 s.
            duration = speed > 0 ? std::clamp(2 * distance / speed, 0.2, 1.5) : kBounceBackDuration;
        }
        startOffsetAnimation(target, duration, Curve::EaseOut, AnimationKind::Deceleration);
        return;
    }
    endTracking();
    // A tap needs a lift rather than a cancel, a touch that reached the view, no motion stopped
    // and no wandering past the threshold.
    bool tap = !cancelled && track.reachedView && !track.stoppedMotion && !track.wandered;
    if (tap) contentTapped(touch.locationIn(this));
    else contentTouchAbandoned();
    // Content stopped outside its range by a finger goes back.
    Point clamped = clampOffset(contentOffset());
    if (clamped != contentOffset())
        startOffsetAnimation(clamped, kBounceBackDuration, Curve::EaseOut, AnimationKind::Silent);
}

// Spans the samples within kVelocityWindow of the last: samples at 0.00, 0.08, 0.12 and 0.16 s
// give the span 0.08 to 0.16. Fewer than two samples, or no elapsed time, give zero speed.
Point ScrollView::velocity() const {
    const auto& s = track_.samples;
    if (s.size() < 2) return {};
    const Sample& last = s.back();
    const Sample* first = &s.back();
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        if (last.time - it->time > kVelocityWindow) break;
        first = &*it;
    }
    double dt = last.time - first->time;
    if (dt <= 0) return {};
    // The content moves against the finger.
    return {-(last.location.x - first->location.x) / dt, -(last.location.y - first->location.y) / dt};
}

Point ScrollView::settleTarget(Point v) const {
    Point now = contentOffset();
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Paging rounds to the nearest page, or to the next one in a fling's direction past
    // kPagingFlingSpeed. The result stays within one page of where the drag started and within the
    // range. Page width 320, start 0, a slow lift at 200 gives p 0.625, then page 1 and target
    // 320.
    if (paging_) {
        Rect b = bounds();
        auto page = [&](double offset, double start, double speed, double size, double a, double z) {
            if (size <= 0) return offset;
            double p = offset / size;
            double startPage = std::round(start / size);
            double target;
            if (speed > kPagingFlingSpeed) target = std::floor(p) + 1;
            else if (speed < -kPagingFlingSpeed) target = std::ceil(p) - 1;
            else target = std::round(p);
            target = std::clamp(target, startPage - 1, startPage + 1);
            // The epsilon stops an exact edge from rounding to the page beyond it. A max of 450
            // with 320-point pages gives last page 2, whose 640 is clamped to 450, so a partial
            // last page can still be reached.
            double firstPage = std::ceil((a - 1e-9) / size);
            double lastPage = std::max(firstPage, std::ceil((z - 1e-9) / size));
            target = std::clamp(target, firstPage, lastPage);
            return std::clamp(target * size, a, z);
        };
        Point t = now;
        if (canScrollHorizontally()) t.x = page(now.x, track_.startOffset.x, v.x, b.width, lo.x, hi.x);
        if (canScrollVertically()) t.y = page(now.y, track_.startOffset.y, v.y, b.height, lo.y, hi.y);
        return t;
    }
    Point clamped = clampOffset(now);
    if (clamped != now) return clamped;  // bounce back
    Point t = now;
    // A fling travels its speed times 0.325: 1000 points/s moves 325 points, clamped to the range.
    // A speed of 50 or less adds nothing.
    if (std::abs(v.x) > kMinimumFlingSpeed && canScrollHorizontally()) t.x += v.x * kDecelerationTravel;
    if (std::abs(v.y) > kMinimumFlingSpeed && canScrollVertically()) t.y += v.y * kDecelerationTravel;
    return clampOffset(t);
}

// ---- indicators -----------------------------------------------------------------

void ScrollView::showIndicators() {
    Rect b = bounds();
    // Bars are made on first need, and only for axes whose content exceeds the visible area. Each
    // show puts the alpha back to 1.
    auto ensure = [this](std::shared_ptr<View>& v) {
        if (!v) {
            v = View::make();
            v->setBackgroundColor(Color::black().withAlpha(0.35f));
            v->setCornerRadius(kIndicatorThickness / 2);
            v->setUserInteractionEnabled(false);
        }
        // A bar is added again if something took it out of this view.
        if (v->superview() != this) addSubview(v);
        v->setAlpha(1);
    };
    if (showsVertical_ && contentSize_.height > b.height - inset_.top - inset_.bottom) ensure(verticalIndicator_);
    if (showsHorizontal_ && contentSize_.width > b.width - inset_.left - inset_.right) ensure(horizontalIndicator_);
    layoutIndicators();
}

void ScrollView::hideIndicators(double delay) {
    for (auto* v : {verticalIndicator_.get(), horizontalIndicator_.get()}) {
        // Bars already hidden are skipped, so repeated hides start no new fades.
        if (!v || v->alpha() == 0) continue;
        View::animate(kIndicatorFadeDuration, [v] { v->setAlpha(0); }, nullptr, delay);
    }
}

void ScrollView::layoutIndicators() {
    Rect b = bounds();
    // The shown offset keeps the bars with a running animation, and layoutSubviews() calls this
    // each frame while one runs. Frames add the offset because the bars sit in the scrolled
    // coordinate space.
    Point off = presentationContentOffset();
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    if (verticalIndicator_ && verticalIndicator_->superview() == this) {
        double visible = b.height - inset_.top - inset_.bottom;
        double ratio = contentSize_.height > 0 ? std::min(1.0, visible / contentSize_.height) : 1;
        // The length is the visible share of the track, at least 12: 600 visible of 2400 content
        // gives 595 × 0.25 = 148.75. f then places the bar between the margins in proportion to
        // the offset.
        double length = std::max(kIndicatorMinimumLength, (visible - 2 * kIndicatorMargin) * ratio);
        double f = hi.y > lo.y ? std::clamp((off.y - lo.y) / (hi.y - lo.y), 0.0, 1.0) : 0;
        double y = off.y + inset_.top + kIndicatorMargin + f * std::max(0.0, visible - 2 * kIndicatorMargin - length);
        verticalIndicator_->setFrame(
            {off.x + b.width - kIndicatorThickness - kIndicatorMargin, y, kIndicatorThickness, length});
        bringSubviewToFront(verticalIndicator_.get());
    }
    if (horizontalIndicator_ && horizontalIndicator_->superview() == this) {
        double visible = b.width - inset_.left - inset_.right;
        double ratio = contentSize_.width > 0 ? std::min(1.0, visible / contentSize_.width) : 1;
        double length = std::max(kIndicatorMinimumLength, (visible - 2 * kIndicatorMargin) * ratio);
        double f = hi.x > lo.x ? std::clamp((off.x - lo.x) / (hi.x - lo.x), 0.0, 1.0) : 0;
        double x = off.x + inset_.left + kIndicatorMargin + f * std::max(0.0, visible - 2 * kIndicatorMargin - length);
        horizontalIndicator_->setFrame(
            {x, off.y + b.height - kIndicatorThickness - kIndicatorMargin, length, kIndicatorThickness});
        bringSubviewToFront(horizontalIndicator_.get());
    }
}

// The test runs in scrolled coordinates, so a point counts only where it lies in the area now
// shown.
bool ScrollView::pointInside(Point p) const {
    Rect b = bounds();
    return p.x >= b.x && p.y >= b.y && p.x < b.maxX() && p.y < b.maxY();
}

void ScrollView::layoutSubviews() {
    layoutIndicators();
    // While the content moves on the clock, lay out again on the next frame.
    if (offsetAnimating()) setNeedsLayout();
}

} // namespace vk
