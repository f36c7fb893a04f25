/*
 * Tests the tap and long-press recognizers attached to a target view inside a root, driven by
 * Finger and the fixture clock. A long press begins only after its minimum duration. It fails on
 * an early lift or a large move and never begins later, and once recognised it cancels the touch
 * of a control beneath. A tap fails on a long hold or a large move, and a double tap needs its
 * taps close together. Disabled recognizers see nothing. Watched keeps the last state reached,
 * because dispatch resets recognizers once the finger lifts.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "UiTestSupport.h"

using namespace vk;
using vk::test::Finger;
using State = GestureRecognizer::State;

namespace {

// A recogniser that remembers the state it reached on the last touch event
// it was fed: the touch dispatch resets recognisers once the finger lifts.
template <class Recognizer>
class Watched : public Recognizer {
public:
    using Recognizer::Recognizer;
    // Starts as Possible, like a fresh recognizer, and is updated after each base call so it holds
    // the state the base reached.
    State last = State::Possible;
    void touchesBegan(const Touch& t) override {
        Recognizer::touchesBegan(t);
        last = this->state();
    }
    void touchesMoved(const Touch& t) override {
        Recognizer::touchesMoved(t);
        last = this->state();
    }
    void touchesEnded(const Touch& t) override {
        Recognizer::touchesEnded(t);
        last = this->state();
    }
};

class GestureTest : public vk::test::UiTest {
protected:
    std::shared_ptr<View> root = View::make(Rect{0, 0, 320, 480});
    std::shared_ptr<View> target = View::make(Rect{20, 20, 280, 40});
    // The base SetUp runs first; then the fixture's target is attached to its root for every test.
    void SetUp() override {
        UiTest::SetUp();
        root->addSubview(target);
    }
};

} // namespace

TEST_F(GestureTest, LongPressBeginsOnceTheMinimumDurationPassesOnTheClockAndNotBefore) {
    std::vector<State> seen;
    auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) { seen.push_back(g.state()); });
    target->addGestureRecognizer(press);
    Finger finger(*root);
    finger.down({100, 40});
    // At 0.49 s the press is still Possible. The next 0.02 s crosses the threshold and gives Began
    // exactly once, and three more seconds add nothing.
    advance(0.49);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(press->state(), State::Possible);
    advance(0.02);
    EXPECT_EQ(seen, (std::vector<State>{State::Began}));
    advance(3);
    EXPECT_EQ(seen.size(), 1u);
    finger.move({104, 42});
    finger.up({104, 42});
    // The move after Began reports Changed, and the lift reports Ended.
    EXPECT_EQ(seen, (std::vector<State>{State::Began, State::Changed, State::Ended}));
}

TEST_F(GestureTest, LongPressUsesItsOwnMinimumDuration) {
    int began = 0;
    auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) {
        if (g.state() == State::Began) ++began;
    });
    press->setMinimumPressDuration(0.4);
    target->addGestureRecognizer(press);
    Finger finger(*root);
    finger.down({100, 40});
    // With a 0.4 s minimum, 0.39 s is too early and 0.41 s begins.
    advance(0.39);
    EXPECT_EQ(began, 0);
    advance(0.02);
    EXPECT_EQ(began, 1);
    finger.up({100, 40});
}

TEST_F(GestureTest, LongPressFailsWhenLiftedEarlyOrMovedAwayAndNeverBeginsAfterwards) {
    struct Case {
        const char* what;
        std::function<void(Finger&)> before;
    };
    // The first case captures this so it can call the fixture's advance. Both cases must leave the
    // press Failed before its timer could fire.
    const Case cases[] = {
        {"lifted at 0.3 s", [this](Finger& f) { advance(0.3); f.up({100, 40}); }},
        {"moved 30 points", [](Finger& f) { f.move({130, 40}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        auto press = std::make_shared<Watched<LongPressGestureRecognizer>>([&](GestureRecognizer&) { ++calls; });
        target->addGestureRecognizer(press);
        Finger finger(*root);
        finger.down({100, 40});
        c.before(finger);
        EXPECT_EQ(press->last, State::Failed);
        // A full second more shows that a failed press never reaches Began later.
        advance(1);
        EXPECT_EQ(calls, 0);
        // The recognizer is removed so the next case starts with one fresh recognizer on the
        // shared target.
        target->removeGestureRecognizer(press.get());
    }
}

TEST_F(GestureTest, ARecognisedLongPressCancelsTheTouchOfTheControlBelow) {
    // The target sits at (20, 20), so this button covers root x 20..300 and y 20..60, and the
    // touch at (100, 40) lands on it.
    auto button = View::make<Button>(Rect{0, 0, 280, 40});
    target->addSubview(button);
    int upInside = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++upInside; });
    auto press = std::make_shared<Watched<LongPressGestureRecognizer>>();
    target->addGestureRecognizer(press);
    Finger finger(*root);
    finger.down({100, 40});
    EXPECT_TRUE(button->isHighlighted());
    advance(0.51);
    // checkRecognized lets the recognized press take the touch; from then on the button is
    // unhighlighted and gets no TouchUpInside.
    finger.checkRecognized();
    EXPECT_FALSE(button->isHighlighted());
    finger.up({100, 40});
    EXPECT_EQ(upInside, 0);
    EXPECT_EQ(press->last, State::Ended);
}

TEST_F(GestureTest, TapRecognisesAQuickStillTouchAndFailsOnAHoldOrABigMove) {
    struct Case {
        const char* what;
        double hold;
        Point lift;
        State expected;
    };
    // A 6-point wobble on each axis still counts as a tap. A 60-point move or a one-second hold
    // fails.
    const Case cases[] = {
        {"quick tap", 0.1, {100, 40}, State::Ended},
        {"small wobble", 0.1, {106, 46}, State::Ended},
        {"long hold", 1.0, {100, 40}, State::Failed},
        {"big move", 0.1, {160, 40}, State::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int taps = 0;
        auto tap = std::make_shared<Watched<TapGestureRecognizer>>([&](GestureRecognizer&) { ++taps; });
        target->addGestureRecognizer(tap);
        Finger finger(*root);
        finger.down({100, 40});
        advance(c.hold);
        finger.move(c.lift);
        finger.up(c.lift);
        EXPECT_EQ(tap->last, c.expected);
        // The handler runs once for a recognised tap and never for a failed one.
        EXPECT_EQ(taps, c.expected == State::Ended ? 1 : 0);
        target->removeGestureRecognizer(tap.get());
    }
}

TEST_F(GestureTest, DoubleTapNeedsTwoTapsCloseInTime) {
    int taps = 0;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
    tap->setNumberOfTapsRequired(2);
    target->addGestureRecognizer(tap);
    Finger finger(*root);
    // One tap takes 0.05 s; the taps of a pair are 0.1 s apart.
    auto tapOnce = [&] {
        finger.down({100, 40});
        advance(0.05);
        finger.up({100, 40});
    };
    tapOnce();
    EXPECT_EQ(taps, 0);
    advance(0.1);
    tapOnce();
    EXPECT_EQ(taps, 1);

    // After the completed pair, this tap starts a new one. It is left alone by the 1 s gap, so the
    // next tap is a first tap again, and the tap 0.1 s after that completes the second pair.
    tapOnce();
    advance(1);  // too slow: this tap starts a new pair
    tapOnce();
    EXPECT_EQ(taps, 1);
    advance(0.1);
    tapOnce();
    EXPECT_EQ(taps, 2);
}

TEST_F(GestureTest, DisabledRecognisersSeeNothing) {
    int calls = 0;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++calls; });
    tap->setEnabled(false);
    target->addGestureRecognizer(tap);
    // Even a full tap through the root reaches no disabled recognizer, so its handler is never
    // called.
    vk::test::tapAt(*root, {100, 40});
    EXPECT_EQ(calls, 0);
}
