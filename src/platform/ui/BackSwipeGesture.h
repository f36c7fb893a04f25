#pragma once

#include <memory>

#include "platform/render/Geometry.h"
#include "platform/ui/GestureRecognizer.h"

namespace vk {

class NavigationController;
class View;

// The back swipe every navigation controller has: a finger that moves
// rightwards from anywhere on its view drags the top controller away,
// uncovering the one below. Let go past a third of the width (or with a
// quick flick) and the top one is popped; otherwise it slides back. It
// does nothing on the root controller, when the top item hides its back
// button, or on content that scrolls sideways and is not at its left end
// (that content scrolls back instead).
class BackSwipeGesture : public GestureRecognizer {
public:
    BackSwipeGesture();

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    void reset(State to = State::Possible) override;

    // Whether a swipe is moving the views now.
    bool isTracking() const { return tracking_; }

    // Movement before the swipe decides; flick speed that pops at once.
    static constexpr double kSlop = 10;
    static constexpr double kFlickSpeed = 500;  // points per second

private:
    NavigationController* navigation() const;
    void follow(double dx);
    void settle(bool commit);

    Point start_;
    double lastX_ = 0, lastTime_ = 0, velocity_ = 0, offset_ = 0;
    bool tracking_ = false;
    std::weak_ptr<View> top_, below_;
};

} // namespace vk
