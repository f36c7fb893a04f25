#pragma once

#include <memory>

#include "platform/ui/GestureRecognizer.h"
#include "platform/core/TimerHandle.h"

namespace vk {


// Recognises a finger held still: Began once it has stayed down for
// `minimumPressDuration` seconds (on the clock) within `allowableMovement`
// points, Changed as it moves afterwards, Ended when it is lifted. Lifting
// or moving away earlier fails it.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    double minimumPressDuration() const { return minDuration_; }
    void setMinimumPressDuration(double seconds) { minDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    // Where the finger is now, in window coordinates.
    Point location() const { return location_; }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    void reset(State to = State::Possible) override;

private:
    void stopTimer();
    void pressElapsed();

    double minDuration_ = 0.5;
    double allowableMovement_ = 10;
    TimerHandle timer_;
    bool down_ = false;
    Point start_;
    Point location_;
};

} // namespace vk
