#pragma once

// One finger for the list tests, delivered the way the window does: the hit
// view gets the touch (cells pass it up to their list), and on each move the
// scroll views around a touch that began below them are asked whether they
// claim the drag; a claim cancels the touch for the hit view and hands the
// rest to the scroll view. Points are in the root's superview coordinates
// (the "window"). Time moves on the manual clock between events.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Scrollable.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

namespace vk::test::lists {

class ListFinger {
public:
    // Seconds between two events of a gesture (60 per second).
    static constexpr double frame = 1.0 / 60;

    explicit ListFinger(View& root) : root_(root) {}

    View* down(Point p) {
        root_.layoutIfNeeded();  // as before a frame on screen
        View* hit = root_.hitTest(root_.convertFromWindow(p));
        if (!hit) return nullptr;
        target_ = hit->weak_from_this();
        claimed_ = false;
        touch_ = Touch{};
        touch_.phase = Touch::Phase::Began;
        touch_.location = touch_.previousLocation = p;
        touch_.timestamp = Clock::current().now();
        touch_.view = target_;
        hit->touchesBegan(touch_);
        return hit;
    }

    void move(Point p, double seconds = frame) {
        step(p, Touch::Phase::Moved, seconds);
        auto target = target_.lock();
        if (!target) return;
        if (!claimed_) {
            for (View* v = target->superview(); v; v = v->superview()) {
                auto* scrollable = dynamic_cast<Scrollable*>(v);
                if (!scrollable || !scrollable->shouldClaimDrag(touch_)) continue;
                Touch cancel = touch_;
                cancel.phase = Touch::Phase::Cancelled;
                target->touchesCancelled(cancel);
                claimed_ = true;
                target_ = v->weak_from_this();
                touch_.view = target_;
                Touch began = touch_;
                began.phase = Touch::Phase::Began;
                began.location = touch_.previousLocation;
                v->touchesBegan(began);
                v->touchesMoved(touch_);
                return;
            }
        }
        target->touchesMoved(touch_);
    }

    void up(Point p, double seconds = frame) {
        step(p, Touch::Phase::Ended, seconds);
        if (auto target = target_.lock()) target->touchesEnded(touch_);
        target_.reset();
    }

    // Down at `from`, `steps` even moves to `to` over `seconds`, then up there.
    void drag(Point from, Point to, int steps, double seconds, bool lift = true) {
        down(from);
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, seconds / steps);
        }
        if (lift) up(to, 0);
    }

    void tap(Point p) {
        down(p);
        up(p, 0.05);
    }

    bool claimed() const { return claimed_; }

private:
    void step(Point p, Touch::Phase phase, double seconds) {
        if (seconds > 0) RunLoop::main().advance(seconds);
        touch_.previousLocation = touch_.location;
        touch_.location = p;
        touch_.phase = phase;
        touch_.timestamp = Clock::current().now();
    }

    View& root_;
    std::weak_ptr<View> target_;
    Touch touch_;
    bool claimed_ = false;
};

// The texts shown in a view tree (visible views only), depth first.
inline void collectTexts(const View& v, std::vector<std::string>& out) {
    if (v.isHidden()) return;
    if (auto t = v.displayedText(); !t.empty()) out.push_back(t);
    for (const auto& s : v.subviews()) collectTexts(*s, out);
}

inline std::vector<std::string> textsIn(const View& v) {
    std::vector<std::string> out;
    collectTexts(v, out);
    return out;
}

} // namespace vk::test::lists
