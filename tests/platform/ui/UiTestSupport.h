#pragma once

// A small stand-in for the window's touch dispatch, for the control tests:
// one finger on a view tree whose root sits at the origin (so the root's
// coordinates are the "window" coordinates), hit-tested from the root, the
// gesture recognisers of the hit view and its ancestors first, the view's
// own touch cancelled once one of them recognises.

#include <memory>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

namespace vk::test {

class Finger {
public:
    explicit Finger(View& root) : root_(root) {}

    // Returns the view the finger landed on (nullptr: none).
    View* down(Point p) {
        View* hit = root_.hitTest(p);
        if (!hit) return nullptr;
        view_ = hit->weak_from_this();
        cancelled_ = false;
        recognizers_.clear();
        for (View* v = hit; v; v = v->superview())
            for (auto& r : v->gestureRecognizers())
                if (r->isEnabled()) recognizers_.push_back(r);
        touch_ = Touch{};
        touch_.phase = Touch::Phase::Began;
        touch_.location = touch_.previousLocation = p;
        touch_.timestamp = Clock::current().now();
        touch_.view = view_;
        for (auto& r : recognizers_) r->reset();
        for (auto& r : recognizers_) r->touchesBegan(touch_);
        checkRecognized();
        if (!cancelled_) hit->touchesBegan(touch_);
        return hit;
    }

    void move(Point p) {
        step(p, Touch::Phase::Moved);
        for (auto& r : recognizers_) r->touchesMoved(touch_);
        checkRecognized();
        if (auto v = view_.lock(); v && !cancelled_) v->touchesMoved(touch_);
    }

    void up(Point p) {
        step(p, Touch::Phase::Ended);
        for (auto& r : recognizers_) r->touchesEnded(touch_);
        checkRecognized();
        if (auto v = view_.lock(); v && !cancelled_) v->touchesEnded(touch_);
        view_.reset();
    }

    // The recognisers poll on the clock between events (long press): call
    // after advancing time with the finger down.
    void checkRecognized() {
        if (cancelled_) return;
        for (auto& r : recognizers_) {
            auto s = r->state();
            bool active = s == GestureRecognizer::State::Began || s == GestureRecognizer::State::Changed ||
                          s == GestureRecognizer::State::Ended;
            if (active && r->cancelsTouchesInView()) {
                cancelled_ = true;
                Touch cancel = touch_;
                cancel.phase = Touch::Phase::Cancelled;
                if (auto v = view_.lock()) v->touchesCancelled(cancel);
                return;
            }
        }
    }

private:
    void step(Point p, Touch::Phase phase) {
        touch_.previousLocation = touch_.location;
        touch_.location = p;
        touch_.phase = phase;
        touch_.timestamp = Clock::current().now();
    }

    View& root_;
    std::weak_ptr<View> view_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    Touch touch_;
    bool cancelled_ = false;
};

inline View* tapAt(View& root, Point p) {
    Finger f(root);
    View* hit = f.down(p);
    if (hit) f.up(p);
    return hit;
}

// The fresh environment, with no first responder and the keyboard manager
// back to its start.
class UiTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        Responder::clearFirstResponder();
        KeyboardManager::shared().reset();
    }
    void TearDown() override {
        Responder::clearFirstResponder();
        KeyboardManager::shared().reset();
        TestEnvironment::TearDown();
    }
};

} // namespace vk::test
