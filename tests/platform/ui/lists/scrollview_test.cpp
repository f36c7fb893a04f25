/*
 * Exercises ScrollView paging, animated and immediate offset changes, run-loop modes during a
 * drag, the order of delegate messages, the drag threshold, rubber-banding at the edges, wheel
 * scrolling, taking a touch away from a subview, the scroll indicator, and stopping content that
 * is still moving. Recorder writes each delegate message as a string, so a whole sequence can be
 * compared at once. Each test starts from a 320x480 scroll view over 2000 points of content with a
 * Recorder as its delegate. ListFinger sends the touches, and the environment's advance moves the
 * clock so animations and deceleration finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/ui/ScrollView.h"

using namespace vk;
using vk::test::lists::ListFinger;

namespace {

// Writes down what the scroll view tells, folding runs of didScroll into one.
class Recorder : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    int scrolls = 0;
    // "didScroll" is added only when the last entry is something else. A run of scrolls is logged
    // once, while a scroll after another message appears again.
    void scrollViewDidScroll(ScrollView&) override {
        ++scrolls;
        if (events.empty() || events.back() != "didScroll") events.push_back("didScroll");
    }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        events.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging(stop)");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("didEndScrollingAnimation"); }
};

// A view that keeps its touches, as a button does.
class KeepsTouches : public View {
public:
    using View::View;
    // One counter per touch phase. The claim test expects one cancel and no end once the scroll
    // view takes the touch.
    int began = 0, moved = 0, ended = 0, cancelled = 0;
    void touchesBegan(const Touch&) override { ++began; }
    void touchesMoved(const Touch&) override { ++moved; }
    void touchesEnded(const Touch&) override { ++ended; }
    void touchesCancelled(const Touch&) override { ++cancelled; }
};

class ScrollViewTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        scroll = View::make<ScrollView>(Rect{0, 0, 320, 480});
        scroll->setContentSize({320, 2000});
        recorder = std::make_shared<Recorder>();
        scroll->setDelegate(recorder);
    }

    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(ScrollViewTest, PagingSettlesOnAPageBoundaryAfterADrag) {
    struct Case {
        const char* name;
        double dx;       // finger travel (negative: to the left, showing later pages)
        double seconds;  // how long the drag took
        double page;     // where the content comes to rest
    };
    // Each case starts on page 2 of 5 (offset 640). A slow drag moves on only when it passes half
    // a page, a fast flick moves one page in its direction, and even a 700-point fast drag moves a
    // single page.
    const Case cases[] = {
        {"slow short drag stays", -100, 1.0, 2},
        {"slow drag past half goes on", -200, 1.0, 3},
        {"fast flick left goes on", -40, 0.05, 3},
        {"fast flick right goes back", 40, 0.05, 1},
        {"long fast drag moves one page only", -700, 0.2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pager for each case keeps one case's offset and deceleration from affecting the
        // next.
        auto pager = View::make<ScrollView>(Rect{0, 0, 320, 200});
        pager->setPagingEnabled(true);
        pager->setContentSize({320 * 5, 200});
        pager->setContentOffset({640, 0});
        auto rec = std::make_shared<Recorder>();
        pager->setDelegate(rec);
        ListFinger finger(*pager);
        finger.drag({250, 100}, {250 + c.dx, 100}, 8, c.seconds);
        advance(1.0);
        EXPECT_DOUBLE_EQ(pager->contentOffset().x, c.page * 320);
        EXPECT_DOUBLE_EQ(pager->presentationContentOffset().x, c.page * 320);
        EXPECT_EQ(pager->contentOffset().y, 0);
        // After a second, both the model and the shown offsets sit on the page, and deceleration
        // has ended.
        EXPECT_FALSE(pager->isDecelerating());
    }
}

TEST_F(ScrollViewTest, PagingStopsAtTheLastPage) {
    scroll->setPagingEnabled(true);
    scroll->setFrame({0, 0, 320, 200});
    scroll->setContentSize({320 * 3, 200});
    // Three pages, starting on the last one. A fast flick left would go on, but there is no page
    // after it, so the content stays at 640.
    scroll->setContentOffset({640, 0});
    ListFinger finger(*scroll);
    finger.drag({250, 100}, {150, 100}, 4, 0.05);
    advance(1.0);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 640);
}

TEST_F(ScrollViewTest, AnimatedContentOffsetReachesTheTargetWhenTheDurationIsUp) {
    scroll->setContentOffset({0, 600}, true);
    // The model value is the target at once; what shows moves on the clock.
    EXPECT_EQ(scroll->contentOffset().y, 600);
    EXPECT_EQ(scroll->presentationContentOffset().y, 0);
    advance(ScrollView::scrollAnimationDuration / 2);
    double halfway = scroll->presentationContentOffset().y;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 600);
    // Many scroll updates during the animation fold into one entry, and the end message has not
    // come yet.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"didScroll"}));
    advance(ScrollView::scrollAnimationDuration / 2);
    EXPECT_EQ(scroll->presentationContentOffset().y, 600);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"didScroll", "didEndScrollingAnimation"}));
}

TEST_F(ScrollViewTest, AJumpDuringAnAnimationEndsItWithoutTheEndMessage) {
    scroll->setContentOffset({0, 600}, true);
    advance(0.1);
    // A jump without animation cancels the running animation. The shown offset follows the jump
    // and no didEndScrollingAnimation follows.
    scroll->setContentOffset({0, 100});
    advance(1.0);
    EXPECT_EQ(scroll->contentOffset().y, 100);
    EXPECT_EQ(scroll->presentationContentOffset().y, 100);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"didScroll"}));
}

TEST_F(ScrollViewTest, DefaultModeTimersWaitWhileTheFingerDrags) {
    int defaultTicks = 0, commonTicks = 0;
    auto plain = Timer::scheduled(0.5, true, [&](Timer&) { ++defaultTicks; });
    // The first timer runs only in the default mode; this one is scheduled for the Common modes.
    auto common = Timer::scheduled(0.5, true, [&](Timer&) { ++commonTicks; }, Timer::Modes::Common);
    ListFinger finger(*scroll);
    finger.down({160, 400});
    finger.move({160, 380});
    ASSERT_TRUE(scroll->isDragging());
    // Dragging puts the main run loop in Tracking mode. Over 2 seconds the default-mode timer
    // never fires, while the 0.5-second common timer fires at least 4 times.
    EXPECT_EQ(RunLoop::main().mode(), RunLoop::Mode::Tracking);
    advance(2.0);
    finger.move({160, 300});
    EXPECT_EQ(defaultTicks, 0);
    EXPECT_GE(commonTicks, 4);
    // Lifting returns the loop to Default, and within 0.5 seconds the waiting timer fires.
    finger.up({160, 300}, 0.5);  // held still: no fling
    EXPECT_EQ(RunLoop::main().mode(), RunLoop::Mode::Default);
    advance(0.5);
    EXPECT_GE(defaultTicks, 1);
    // Both timers capture local counters by reference, so they are stopped before those locals go
    // out of scope.
    plain->invalidate();
    common->invalidate();
}

TEST_F(ScrollViewTest, DelegateHearsADragInOrder) {
    ListFinger finger(*scroll);
    // A quick flick upwards: the content moves on after the finger lifts.
    finger.drag({160, 400}, {160, 250}, 6, 0.1);
    advance(2.0);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"willBeginDragging", "didScroll",
                                                          "didEndDragging(decelerate)", "didScroll",
                                                          "didEndDecelerating"}));
    EXPECT_GT(scroll->contentOffset().y, 150);  // went on past the finger's travel
    // Once deceleration ends, the shown offset matches the model.
    EXPECT_EQ(scroll->presentationContentOffset(), scroll->contentOffset());
}

TEST_F(ScrollViewTest, ASlowDragStopsWhereTheFingerLifts) {
    ListFinger finger(*scroll);
    // The drag keeps the finger down, and up follows after a 0.3-second hold, so there is no
    // fling.
    finger.drag({160, 400}, {160, 300}, 10, 1.0, false);
    finger.up({160, 300}, 0.3);
    advance(1.0);
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"willBeginDragging", "didScroll", "didEndDragging(stop)"}));
    // The content followed the finger from where the drag took over (y 380).
    EXPECT_NEAR(scroll->contentOffset().y, 80, 1e-9);
}

TEST_F(ScrollViewTest, MovesWithinTheThresholdDoNotDrag) {
    ListFinger finger(*scroll);
    // The finger moves only 6 and 8 points, inside the takeover distance, so no drag begins and no
    // message is sent.
    finger.drag({160, 400}, {166, 392}, 3, 0.1);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // Content that fits its width does not move sideways.
    finger.drag({300, 100}, {100, 100}, 5, 0.2);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(ScrollViewTest, PullingPastTheTopStretchesAndBouncesBack) {
    ListFinger finger(*scroll);
    finger.drag({160, 100}, {160, 210}, 10, 1.0, false);
    // The drag took over at y 111; of the 99 points since, half show past the edge.
    EXPECT_NEAR(scroll->contentOffset().y, -(210.0 - 111.0) / 2, 1e-9);
    finger.up({160, 210}, 0.3);
    // After the lift, the content bounces back to 0, and the last message is the end of
    // deceleration.
    advance(1.0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(recorder->events.back(), "didEndDecelerating");

    // Without bouncing, the same pull leaves the content pinned at 0.
    scroll->setBounces(false);
    finger.drag({160, 100}, {160, 210}, 10, 1.0, false);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    finger.up({160, 210}, 0.3);
}

TEST_F(ScrollViewTest, WheelScrollsWithinTheRange) {
    struct Step {
        double dy;
        bool moved;
        double offset;
    };
    // The range is 0 to 2000 - 480 = 1520. Scrolling -40 at the top does not move; 300 moves to
    // 300; 5000 clamps to 1520; 10 at the end does not move; -20 moves to 1500. scrollBy reports
    // whether the offset changed.
    const Step steps[] = {{-40, false, 0}, {300, true, 300}, {5000, true, 1520}, {10, false, 1520}, {-20, true, 1500}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.dy);
        EXPECT_EQ(scroll->scrollBy(s.dy), s.moved);
        EXPECT_EQ(scroll->contentOffset().y, s.offset);
    }
    scroll->setScrollEnabled(false);
    // With scrolling disabled, even a move that would fit the range is refused.
    EXPECT_FALSE(scroll->scrollBy(-100));
}

TEST_F(ScrollViewTest, ADragThatBeganOnAViewKeepingItsTouchesIsClaimedPastTheThreshold) {
    auto button = View::make<KeepsTouches>(Rect{0, 300, 320, 60});
    scroll->addSubview(button);
    ListFinger finger(*scroll);
    // The touch at y 330 lands on the button spanning y 300 to 360, and down returns the view that
    // was hit.
    EXPECT_EQ(finger.down({160, 330}), button.get());
    // A 5-point move stays with the button as a move, and the scroll view has not claimed the
    // touch.
    finger.move({160, 325});
    EXPECT_FALSE(finger.claimed());
    EXPECT_EQ(button->moved, 1);
    // 20 points from the touch, the scroll view claims it. The button gets a cancel and the scroll
    // view starts dragging.
    finger.move({160, 310});
    ASSERT_TRUE(finger.claimed());
    EXPECT_EQ(button->cancelled, 1);
    EXPECT_TRUE(scroll->isDragging());
    double before = scroll->contentOffset().y;
    finger.move({160, 250});
    // Inside the content range, the content follows the finger 1:1, so 60 finger points move it
    // 60.
    EXPECT_NEAR(scroll->contentOffset().y - before, 60, 1e-9);
    finger.up({160, 250}, 0.5);
    EXPECT_FALSE(scroll->isDragging());
    // After the claim, the button never hears the lift.
    EXPECT_EQ(button->ended, 0);
    EXPECT_EQ(recorder->events.front(), "willBeginDragging");
}

TEST_F(ScrollViewTest, AThinIndicatorShowsWhileScrollingAndFadesAfter) {
    auto indicator = [&]() -> View* {
        // The indicator is found as the subview exactly 3 points wide. None exists before the
        // first scroll.
        for (auto& v : scroll->subviews())
            if (v->frame().width == 3) return v.get();
        return nullptr;
    };
    EXPECT_EQ(indicator(), nullptr);
    ListFinger finger(*scroll);
    finger.down({160, 400});
    finger.move({160, 389});
    // Taking over at 389 and moving to 289 gives an offset of 100.
    finger.move({160, 289});
    View* bar = indicator();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_FALSE(bar->isUserInteractionEnabled());
    // As long as the view is to the content, along the right edge, where the offset is.
    Rect f = scroll->convertRect(bar->frame(), nullptr);
    // Height is (480 - 5) * 480 / 2000 = 114. It keeps 2.5 points from the right edge (maxX
    // 317.5), and its top is 2.5 + (100 / 1520) * (475 - 114) = 26.25.
    EXPECT_NEAR(f.height, (480 - 5) * 480.0 / 2000, 1e-9);
    EXPECT_NEAR(f.maxX(), 320 - 2.5, 1e-9);
    EXPECT_NEAR(f.y, 2.5 + (100.0 / 1520) * (480 - 5 - f.height), 1e-9);
    finger.up({160, 289}, 0.5);
    advance(1.0);
    // One second after the lift, the indicator has faded to fully transparent.
    EXPECT_EQ(bar->alpha(), 0);

    auto quiet = View::make<ScrollView>(Rect{0, 0, 320, 480});
    quiet->setContentSize({320, 2000});
    quiet->setShowsVerticalScrollIndicator(false);
    ListFinger other(*quiet);
    other.drag({160, 400}, {160, 200}, 5, 0.5, false);
    // With the vertical indicator turned off, scrolling adds no subview at all.
    EXPECT_TRUE(quiet->subviews().empty());
    other.up({160, 200});
}

TEST_F(ScrollViewTest, AFingerOnMovingContentStopsIt) {
    scroll->setContentOffset({0, 1000}, true);
    // Halfway through the animation, the shown offset lies somewhere between 0 and 1000.
    advance(ScrollView::scrollAnimationDuration / 2);
    double shown = scroll->presentationContentOffset().y;
    ListFinger finger(*scroll);
    finger.down({160, 200});
    // Touching the moving content stops it where it shows, and the model offset takes that value.
    EXPECT_EQ(scroll->contentOffset().y, shown);
    finger.up({160, 200}, 0.05);
    advance(1.0);
    EXPECT_EQ(scroll->contentOffset().y, shown);
    // An animation stopped by a finger ends without didEndScrollingAnimation.
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "didEndScrollingAnimation"), 0);
}

} // namespace
