#pragma once

#include <memory>

#include "platform/core/TimerHandle.h"
#include "platform/ui/View.h"

namespace vk {


// The calling overlay's progress dots: six 10 x 10 dots 15 points apart
// (tags 0 to 5), one highlighted, the highlight stepping to the next dot
// (and from the last back to the first) every second on the main run loop.
class PointMovingView : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr int kDotCount = 6;
    static constexpr double kDotSize = 10;
    static constexpr double kDotSpacing = 15;
    static constexpr double kStepSeconds = 1.0;

    // Builds the dots (dot 0 highlighted) and starts the timer.
    static std::shared_ptr<PointMovingView> create(const Rect& frame);

    PointMovingView(Key, const Rect& frame);

    // The repeating timer; nullptr once removeTimer ran.
    const std::shared_ptr<Timer>& animationTimer() const { return animationTimer_.get(); }
    // One step of the highlight.
    void animationTimerDidFired();
    // Stops the animation for good.
    void removeTimer();

    // Index of the highlighted dot; -1 when none is.
    int selectedIndex() const;

private:
    TimerHandle animationTimer_;
};

} // namespace vk
