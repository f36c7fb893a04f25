/*
 * Runs the back swipe through the recognizer states. touchesBegan checks the navigation stack and
 * any sideways-scrolling content under the finger. touchesMoved waits past the slop, decides
 * whether the drag is a rightward swipe and then slides both views; touchesEnded or
 * touchesCancelled settle by popping or sliding back. The lower controller's view is put under the
 * top one on the first accepted move and is held only through the weak pointers top_ and below_,
 * which follow, settle and reset share. A reset to Possible clears that state, so the next touch
 * starts fresh.
 */
#include "platform/ui/BackSwipeGesture.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace vk {

namespace {
// The lower view starts this fraction of the width off to the left and moves to 0 as the top view
// slides; a width of 320 puts it at -96.
constexpr double kParallax = 0.3;
}

BackSwipeGesture::BackSwipeGesture() = default;

NavigationController* BackSwipeGesture::navigation() const {
    // Any owner that is not a navigation controller yields null, and every caller then fails or
    // stops.
    return view() ? dynamic_cast<NavigationController*>(view()->owningController()) : nullptr;
}

void BackSwipeGesture::touchesBegan(const Touch& touch) {
    NavigationController* nav = navigation();
    ViewController* top = nav ? nav->topViewController() : nullptr;
    // Fails at once on the root controller, during a push or pop, or when the top item hides its
    // back button; top is dereferenced only after nav has passed its checks.
    if (!isEnabled() || !nav || nav->viewControllers().size() < 2 || nav->isTransitioning() ||
        top->navigationItem().hidesBackButton()) {
        transition(State::Failed);
        return;
    }
    // Content that scrolls sideways and can go back itself takes the drag.
    auto touched = touch.view.lock();
    // Walks from the touched view up to the gesture's view; a horizontally scrollable ancestor
    // scrolled past its minimum x offset keeps the touch so it can scroll back.
    for (View* v = touched.get(); v && v != view(); v = v->superview()) {
        auto* scroll = dynamic_cast<ScrollView*>(v);
        if (scroll && scroll->isScrollEnabled() && scroll->canScrollHorizontally() &&
            scroll->contentOffset().x > scroll->minimumContentOffset().x) {
            transition(State::Failed);
            return;
        }
    }
    // The start point anchors dx and dy for every later move, and the first sample seeds the
    // velocity.
    start_ = touch.location;
    lastX_ = touch.location.x;
    lastTime_ = touch.timestamp;
    velocity_ = 0;
}

void BackSwipeGesture::touchesMoved(const Touch& touch) {
    if (state() == State::Failed || state() == State::Cancelled) return;
    double dx = touch.location.x - start_.x, dy = touch.location.y - start_.y;
    if (state() == State::Possible) {
        // Within 10 points on both axes nothing is decided yet.
        if (std::abs(dx) < kSlop && std::abs(dy) < kSlop) return;
        NavigationController* nav = navigation();
        // Only a rightward drag whose horizontal part is at least 1.5 times the vertical one
        // begins; dx 15 with dy 12 fails because 15 < 18. The stack is checked again because it
        // may have changed since touchesBegan.
        if (dx <= 0 || std::abs(dx) < std::abs(dy) * 1.5 || !nav || nav->viewControllers().size() < 2 ||
            nav->isTransitioning()) {
            transition(State::Failed);
            return;
        }
        // Put the lower controller's view under the top one.
        const auto& stack = nav->viewControllers();
        ViewController* below = stack[stack.size() - 2].get();
        View* container = nav->viewIfLoaded();
        View* topView = stack.back()->viewIfLoaded();
        // The top view must be a direct subview of the navigation view, or there is nothing to
        // slide.
        if (!container || !topView || topView->superview() != container) {
            transition(State::Failed);
            return;
        }
        const auto& belowView = below->view();
        top_ = topView->weakSelf();
        below_ = belowView;
        tracking_ = true;
        // The view is inserted only when it is not already there, so one left in place is reused;
        // its frame is reset to the content frame before follow offsets it.
        if (belowView->superview() != container) container->insertSubviewBelow(belowView, topView);
        belowView->setFrame(nav->contentFrame(*below));
        transition(State::Began);
    } else {
        transition(State::Changed);
    }
    // Velocity is the x change over the time since the last sample; a zero or negative interval
    // keeps the previous velocity.
    double dt = touch.timestamp - lastTime_;
    if (dt > 0) velocity_ = (touch.location.x - lastX_) / dt;
    lastX_ = touch.location.x;
    lastTime_ = touch.timestamp;
    follow(dx);
}

void BackSwipeGesture::follow(double dx) {
    auto top = top_.lock();
    auto below = below_.lock();
    if (!top || !below) return;
    // A drag back past the start clamps at 0, so the top view never moves left of its place.
    offset_ = std::max(0.0, dx);
    double width = top->frame().width;
    Rect t = top->frame(), b = below->frame();
    top->setFrame({offset_, t.y, t.width, t.height});
    // max(1, width) avoids dividing by zero on a zero-width view; at offset 160 of 320 the lower
    // view sits at -48.
    below->setFrame({-width * kParallax * (1 - offset_ / std::max(1.0, width)), b.y, b.width, b.height});
}

void BackSwipeGesture::touchesEnded(const Touch& touch) {
    if (state() != State::Began && state() != State::Changed) return;
    auto top = top_.lock();
    // With the top view gone the width falls back to 1; settle then returns early anyway.
    double width = top ? top->frame().width : 1;
    double dt = touch.timestamp - lastTime_;
    if (dt > 0) velocity_ = (touch.location.x - lastX_) / dt;
    // Commits past a third of the width (above about 106.7 on a 320-wide view) or on a rightward
    // flick faster than 500 points per second with any offset.
    bool commit = offset_ > width / 3 || (velocity_ > kFlickSpeed && offset_ > 0);
    // The state becomes Ended before settle, so the pop starts with the gesture already finished.
    transition(State::Ended);
    settle(commit);
}

void BackSwipeGesture::touchesCancelled(const Touch& touch) {
    // A cancelled drag always slides back, never pops.
    if (state() == State::Began || state() == State::Changed) settle(false);
    GestureRecognizer::touchesCancelled(touch);
}

void BackSwipeGesture::settle(bool commit) {
    tracking_ = false;
    auto top = top_.lock();
    auto below = below_.lock();
    NavigationController* nav = navigation();
    if (!nav || !top || !below) return;
    if (commit) {
        // A commit hands the rest to the navigation controller's animated pop.
        nav->pop(true);
        return;
    }
    // Slide back; the lower view leaves once it is covered again.
    Rect t = top->frame(), b = below->frame();
    double width = t.width;
    std::weak_ptr<NavigationController> weakNav = nav->weakSelfAs<NavigationController>();
    std::weak_ptr<View> weakBelow = below;
    // The animation block captures by reference and runs inside animate; the completion captures
    // only weak pointers because it runs later, when the controller or view may be gone.
    View::animate(0.2, [&] {
        top->setFrame({0, t.y, t.width, t.height});
        below->setFrame({-width * kParallax, b.y, b.width, b.height});
    }, [weakNav, weakBelow](bool) {
        auto n = weakNav.lock();
        auto v = weakBelow.lock();
        if (!n || !v) return;
        ViewController* top = n->topViewController();
        if (top && top->viewIfLoaded() == v.get()) return;  // it became the top view meanwhile
        // The lower view is removed only while it is still a direct subview of the navigation
        // view.
        if (v->superview() == n->viewIfLoaded()) v->removeFromSuperview();
    });
}

void BackSwipeGesture::reset(State to) {
    GestureRecognizer::reset(to);
    // Only a reset to Possible clears the views and the offset; other target states keep them.
    if (to == State::Possible) {
        tracking_ = false;
        top_.reset();
        below_.reset();
        offset_ = 0;
    }
}

} // namespace vk
