/*
 * Checks the six-dot progress row on a simulated clock: the layout and images of its dot buttons,
 * the once-a-second stepping of the single highlighted dot with wrap-around, and how its repeating
 * timer ends. The timer is reached through animationTimer(). removeTimer() invalidates it and
 * clears that pointer, and releasing the view invalidates it as well, since the timer does not
 * keep the view alive.
 */
#include <gtest/gtest.h>

#include <memory>

#include "calling/PointMovingView.h"
#include "platform/core/Timer.h"
#include "platform/ui/Button.h"
#include "support/TestEnvironment.h"

using namespace vk;

namespace {

class PointMovingViewTest : public vk::test::TestEnvironment {};

TEST_F(PointMovingViewTest, SixDotsInARowTheFirstHighlighted) {
    // The dots are 10-point buttons 15 points apart, so the six span 0 to 85 within the row, and
    // each tag equals its index.
    auto dots = PointMovingView::create(Rect{120, 100, 80, 10});
    ASSERT_EQ(dots->subviews().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        auto* dot = dynamic_cast<Button*>(dots->subviews()[i].get());
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->frame(), (Rect{i * 15.0, 0, 10, 10}));
        EXPECT_EQ(dot->tag(), i);
        EXPECT_EQ(dot->isSelected(), i == 0);
        EXPECT_NE(dot->imageFor(ControlState::Normal), nullptr);
        EXPECT_NE(dot->imageFor(ControlState::Selected), nullptr);
        // The normal and selected images differ, which is what makes the highlighted dot visible.
        EXPECT_NE(dot->imageFor(ControlState::Normal), dot->imageFor(ControlState::Selected));
    }
}

TEST_F(PointMovingViewTest, HighlightStepsOncePerSecondAndWrapsAround) {
    auto dots = PointMovingView::create(Rect{0, 0, 80, 10});
    // Before the first full second the highlight has not moved.
    advance(0.9);
    EXPECT_EQ(dots->selectedIndex(), 0);
    // One highlighted dot at every step: 1, 2, 3, 4, 5, then 0 again.
    const int expected[] = {1, 2, 3, 4, 5, 0, 1};
    for (int want : expected) {
        advance(1.0);
        EXPECT_EQ(dots->selectedIndex(), want);
        int highlighted = 0;
        for (const auto& view : dots->subviews())
            highlighted += static_cast<Button*>(view.get())->isSelected() ? 1 : 0;
        EXPECT_EQ(highlighted, 1);
    }
}

TEST_F(PointMovingViewTest, RemoveTimerStopsTheHighlightForGood) {
    auto dots = PointMovingView::create(Rect{0, 0, 80, 10});
    // Two ticks put the highlight on dot 2, and after removeTimer it stays there however far the
    // clock runs.
    advance(2.0);
    auto timer = dots->animationTimer();
    ASSERT_NE(timer, nullptr);
    dots->removeTimer();
    EXPECT_EQ(dots->animationTimer(), nullptr);
    EXPECT_FALSE(timer->isValid());
    advance(5.0);
    EXPECT_EQ(dots->selectedIndex(), 2);
}

TEST_F(PointMovingViewTest, TheTimerDoesNotKeepTheDotsAliveAndStopsWithThem) {
    auto dots = PointMovingView::create(Rect{0, 0, 80, 10});
    std::weak_ptr<PointMovingView> weak = dots;
    auto timer = dots->animationTimer();
    // Dropping the last reference frees the view and invalidates its timer, and advancing
    // afterwards must find nothing left to tick.
    dots.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(timer->isValid());
    advance(3.0);  // nothing left to tick
}

} // namespace
