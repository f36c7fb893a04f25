#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace vk {

// Recognises one or more quick taps: each finger lifted within
// `allowableMovement` points of where it went down and within
// `maximumPressDuration` seconds; the taps of a multiple tap follow each
// other within `maximumTapInterval`. A long hold or a big move fails it.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    double maximumPressDuration() const { return maxDuration_; }
    void setMaximumPressDuration(double seconds) { maxDuration_ = seconds; }
    double maximumTapInterval() const { return maxInterval_; }
    void setMaximumTapInterval(double seconds) { maxInterval_ = seconds; }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void reset(State to = State::Possible) override;

private:
    bool movedTooFar(const Touch& touch) const;

    int tapsRequired_ = 1;
    double allowableMovement_ = 10;
    double maxDuration_ = 0.75;
    double maxInterval_ = 0.35;
    int taps_ = 0;
    bool down_ = false;
    Point start_;
    double startTime_ = 0;
    double lastEnd_ = 0;
};

} // namespace vk
