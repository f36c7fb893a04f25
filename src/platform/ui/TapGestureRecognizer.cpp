#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace vk {

bool TapGestureRecognizer::movedTooFar(const Touch& touch) const {
    return std::hypot(touch.location.x - start_.x, touch.location.y - start_.y) > allowableMovement_;
}

// The count of taps so far survives a reset to Possible (the touch dispatch
// resets recognisers at every touch); touchesBegan decides whether a tap
// continues a multiple tap.
void TapGestureRecognizer::reset(State to) {
    GestureRecognizer::reset(to);
    down_ = false;
    if (to != State::Possible) taps_ = 0;
}

void TapGestureRecognizer::touchesBegan(const Touch& touch) {
    if (!isEnabled()) return;
    bool continuing = taps_ > 0 && touch.timestamp - lastEnd_ <= maxInterval_;
    if (state() != State::Possible) GestureRecognizer::reset();
    if (!continuing) taps_ = 0;
    down_ = true;
    start_ = touch.location;
    startTime_ = touch.timestamp;
}

void TapGestureRecognizer::touchesMoved(const Touch& touch) {
    if (!down_ || state() != State::Possible) return;
    if (movedTooFar(touch)) reset(State::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touch& touch) {
    if (!down_ || state() != State::Possible) return;
    down_ = false;
    if (movedTooFar(touch) || touch.timestamp - startTime_ > maxDuration_) {
        reset(State::Failed);
        return;
    }
    lastEnd_ = touch.timestamp;
    if (++taps_ >= tapsRequired_) {
        taps_ = 0;
        transition(State::Ended);
    }
}

} // namespace vk
