/*
 * Tracks one touch as a long press. touchesBegan starts a one-shot timer, and pressElapsed moves
 * Possible to Began if the finger is still down. Moving beyond allowableMovement first fails the
 * press, and lifting ends or fails it. down_ marks a touch in progress, and each ending path
 * clears it and stops the timer, so a late tick or stray event does nothing.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/core/Timer.h"

namespace vk {

void LongPressGestureRecognizer::stopTimer() { timer_.reset(); }

void LongPressGestureRecognizer::reset(State to) {
    stopTimer();
    down_ = false;
    GestureRecognizer::reset(to);
}

void LongPressGestureRecognizer::touchesBegan(const Touch& touch) {
    if (!isEnabled()) return;
    // Drops any earlier press (timer stopped, state back to Possible) before tracking this one.
    reset();
    down_ = true;
    start_ = location_ = touch.location;
    // The timer captures only a weak reference, so a recognizer destroyed before it fires is never
    // called.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = Timer::scheduled(
        minDuration_, false,
        [weak](Timer&) {
            if (auto self = weak.lock()) static_cast<LongPressGestureRecognizer&>(*self).pressElapsed();
        },
        Timer::Modes::Common);
}

void LongPressGestureRecognizer::pressElapsed() {
    timer_.reset();
    // Ignores a tick that arrives after the press already ended or failed.
    if (down_ && state() == State::Possible) transition(State::Began);
}

void LongPressGestureRecognizer::touchesMoved(const Touch& touch) {
    if (!down_) return;
    location_ = touch.location;
    if (state() == State::Possible) {
        // Straight-line distance from the start point: moving 6 right and 8 down is 10, still
        // allowed with the default 10; 11 fails.
        if (std::hypot(location_.x - start_.x, location_.y - start_.y) > allowableMovement_) {
            // Stopping the timer here keeps pressElapsed from beginning a press that has already
            // failed.
            stopTimer();
            down_ = false;
            GestureRecognizer::reset(State::Failed);
        }
    } else if (state() == State::Began || state() == State::Changed) {
        transition(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const Touch& touch) {
    if (!down_) return;
    location_ = touch.location;
    down_ = false;
    stopTimer();
    // A lift after Began ends the gesture; a lift before the timer fired fails it.
    if (state() == State::Began || state() == State::Changed)
        transition(State::Ended);
    else if (state() == State::Possible)
        GestureRecognizer::reset(State::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const Touch& touch) {
    (void)touch;
    reset(State::Cancelled);
}

} // namespace vk
