/*
 * Tests how touches, text and motion events reach views and controllers, using a plain root
 * controller shown in a key window. Each test adds views to the root's view, then drives taps,
 * drags, long presses, scroll-wheel steps, typing or shakes through the ui helper or the shared
 * touch dispatcher. It then checks which view or recogniser got which touch phases. Phases are
 * recorded as strings ("began", "moved", "ended", "cancelled") so whole sequences can be compared.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scrollable.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TouchDispatcher.h"

namespace vk::test {
namespace {

class TouchTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = ViewController::make();
        window = showKeyWindow(root);
    }
    // Adds a coloured button to the root view whose action increments the caller's counter. The
    // lambda captures the raw pointer, so the counter must outlive the button.
    std::shared_ptr<Button> button(const std::string& title, Rect frame, int* taps) {
        auto b = View::make<Button>(frame);
        b->setTitle(title);
        b->setBackgroundColor(Color::rgba(0.2f, 0.6f, 0.9f));
        b->setAction([taps] { ++*taps; });
        root->view()->addSubview(b);
        return b;
    }
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
};

// The point (150,200) lies inside all three views. above is added after below, so it is in front
// of it. glass is frontmost but takes no touches. The point (20,120) misses above (x 100..200) and
// lands in below.
TEST_F(TouchTest, TapReachesTheTopmostInteractiveView) {
    auto below = View::make<TouchRecorder>(Rect{0, 100, 320, 200});
    auto above = View::make<TouchRecorder>(Rect{100, 150, 100, 100});
    auto glass = View::make<TouchRecorder>(Rect{0, 0, 320, 568});
    glass->setUserInteractionEnabled(false);
    root->view()->addSubview(below);
    root->view()->addSubview(above);
    root->view()->addSubview(glass);

    ASSERT_TRUE(ui.tapAt({150, 200}));
    EXPECT_EQ(above->phases, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(below->phases.empty());
    EXPECT_TRUE(glass->phases.empty()) << "a view that takes no touches lets them through";
    ASSERT_TRUE(ui.tapAt({20, 120}));
    EXPECT_EQ(below->phases, (std::vector<std::string>{"began", "ended"}));
}

// A button counts as tappable only while it is visible: hidden, alpha 0, covered, off screen and
// clipped each make tap fail. taps therefore stays at the single first tap.
TEST_F(TouchTest, HiddenTransparentOrCoveredButtonIsNotTapped) {
    int taps = 0;
    auto b = button("确认", {60, 200, 200, 44}, &taps);
    ASSERT_TRUE(ui.tap("确认"));
    EXPECT_EQ(taps, 1);

    b->setHidden(true);
    EXPECT_EQ(ui.find("确认"), nullptr);
    EXPECT_FALSE(ui.tap(b.get()));
    b->setHidden(false);
    b->setAlpha(0);
    EXPECT_FALSE(ui.tap(b.get()));
    b->setAlpha(1);

    // An opaque view in front hides the button from sight and from the finger.
    auto cover = View::make<View>(Rect{0, 150, 320, 150});
    cover->setBackgroundColor(Color::whiteColor());
    root->view()->addSubview(cover);
    EXPECT_EQ(ui.find("确认"), nullptr);
    EXPECT_FALSE(ui.tap(b.get()));
    // A clear view in front hides nothing but still takes the touch.
    cover->setBackgroundColor(Color::clear());
    EXPECT_NE(ui.find("确认"), nullptr);
    EXPECT_FALSE(ui.tap(b.get()));
    cover->removeFromSuperview();

    // Off screen, or outside a clipping parent.
    b->setFrame({400, 200, 200, 44});
    EXPECT_EQ(ui.find("确认"), nullptr);
    // The clip spans y 300..350 in root coordinates. The button at y 60 inside it would cover y
    // 360..404, wholly outside the clip, so clipping hides it.
    auto clip = View::make<View>(Rect{0, 300, 320, 50});
    clip->setClipsToBounds(true);
    root->view()->addSubview(clip);
    b->removeFromSuperview();
    b->setFrame({60, 60, 200, 44});
    clip->addSubview(b);
    EXPECT_EQ(ui.find("确认"), nullptr);
    EXPECT_FALSE(ui.tap(b.get()));
    EXPECT_EQ(taps, 1);
}

// find prefers the front view and, among nested matches, the outer one, so the button wins over
// its own title label. Passing true also matches the label whose text only contains the query.
// Without true, that partial match finds nothing.
TEST_F(TouchTest, FindPrefersTheFrontAndTheOuterView) {
    int taps = 0;
    auto b = button("呼叫", {60, 200, 200, 44}, &taps);
    auto back = View::make<Label>(Rect{0, 400, 320, 20});
    back->setText("呼叫记录");
    root->view()->addSubview(back);
    EXPECT_EQ(ui.find("呼叫"), b.get()) << "the button before the label inside it";
    auto all = ui.findAll("呼叫", true);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.front(), back.get()) << "the view added last is in front";
    EXPECT_EQ(ui.find("记录", true), back.get());
    EXPECT_EQ(ui.find("记录"), nullptr);
}

// A tap recogniser on the parent fires before the target's touch ends, so at that moment the
// target has logged only "began". By default the target then gets "cancelled" instead of "ended".
TEST_F(TouchTest, GestureRecognisersSeeTheTouchFirstAndCancelTheView) {
    auto target = View::make<TouchRecorder>(Rect{0, 100, 320, 100});
    auto parent = View::make<View>(Rect{0, 0, 320, 568});
    parent->addSubview(target);
    root->view()->addSubview(parent);
    int recognised = 0;
    std::vector<std::string> order;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) {
        ++recognised;
        order.push_back("gesture");
        order.insert(order.end(), target->phases.begin(), target->phases.end());
    });
    parent->addGestureRecognizer(tap);

    ASSERT_TRUE(ui.tap(target.get()));
    EXPECT_EQ(recognised, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"gesture", "began"})) << "recognised before the view's touch ended";
    EXPECT_EQ(target->phases, (std::vector<std::string>{"began", "cancelled"}));

    // A recogniser that leaves the view its touches.
    target->phases.clear();
    tap->setCancelsTouchesInView(false);
    ASSERT_TRUE(ui.tap(target.get()));
    EXPECT_EQ(recognised, 2);
    EXPECT_EQ(target->phases, (std::vector<std::string>{"began", "ended"}));

    // A drag fails the tap and the view keeps the whole touch.
    target->phases.clear();
    tap->setCancelsTouchesInView(true);
    // A 40-point drag in 4 steps over 0.2 s is not a tap, so the recogniser fails and the count
    // stays at 2. The target's touch then runs to "ended" even though cancelsTouchesInView is
    // true.
    ASSERT_TRUE(ui.drag({10, 150}, {10, 190}, 4, 0.2));
    EXPECT_EQ(recognised, 2);
    EXPECT_EQ(target->phases.front(), "began");
    EXPECT_EQ(target->phases.back(), "ended");
}

// A quick tap never fires the long-press callback. A 1 s press fires it while the finger is still
// down, in the Began state, when the target has logged only "began". The target's touch then ends
// as "cancelled".
TEST_F(TouchTest, LongPressRecognisesWhileTheFingerRests) {
    auto target = View::make<TouchRecorder>(Rect{0, 100, 320, 100});
    root->view()->addSubview(target);
    std::vector<std::string> states;
    auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) {
        states.push_back(g.state() == GestureRecognizer::State::Began ? "began" : "other");
        states.insert(states.end(), target->phases.begin(), target->phases.end());
    });
    target->addGestureRecognizer(press);

    ASSERT_TRUE(ui.tap(target.get()));
    EXPECT_TRUE(states.empty()) << "a quick tap is no long press";
    target->phases.clear();

    ASSERT_TRUE(ui.longPress(target.get(), 1.0));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), "began");
    EXPECT_EQ(target->phases, (std::vector<std::string>{"began", "cancelled"}));
}

// A scroll view stand-in: claims a drag once it has moved 10 points.
class Scroller : public View, public Scrollable {
public:
    using View::View;
    // Accumulates every offset passed in and always reports the scroll as taken.
    bool scrollBy(double dy) override {
        scrolled += dy;
        return true;
    }
    // The first call records where the touch is, in the scroller's coordinates. Each call then
    // claims the drag once vertical travel from that point exceeds 10 points. started is not
    // reset, so the start point is kept across later drags.
    bool shouldClaimDrag(const Touch& touch) override {
        Point p = touch.locationIn(this);
        if (!started) {
            started = true;
            start = touch.locationIn(this);
        }
        return std::abs(p.y - start.y) > 10;
    }
    void touchesBegan(const Touch&) override { phases.push_back("began"); }
    void touchesMoved(const Touch&) override { phases.push_back("moved"); }
    void touchesEnded(const Touch&) override { phases.push_back("ended"); }
    void touchesCancelled(const Touch&) override { phases.push_back("cancelled"); }

    double scrolled = 0;
    bool started = false;
    Point start;
    std::vector<std::string> phases;
};

// The drag from y 150 to 250 in 10 steps starts on the content, which covers root y 100..200, so
// the content logs "began". Once the travel passes 10 points the scroller claims the drag: the
// content ends with "cancelled" and the scroller logs its own phases from "began" to "ended".
TEST_F(TouchTest, ScrollViewClaimsADragThatBeganOnItsContent) {
    auto scroller = View::make<Scroller>(Rect{0, 100, 320, 300});
    auto content = View::make<TouchRecorder>(Rect{0, 0, 320, 100});
    scroller->addSubview(content);
    root->view()->addSubview(scroller);

    ASSERT_TRUE(ui.drag({100, 150}, {100, 250}, 10, 0.3));
    EXPECT_EQ(content->phases.front(), "began");
    EXPECT_EQ(content->phases.back(), "cancelled");
    ASSERT_FALSE(scroller->phases.empty());
    EXPECT_EQ(scroller->phases.front(), "began");
    EXPECT_EQ(scroller->phases.back(), "ended");

    // A scroll-wheel step at (100,150) lands in the scroller, which takes all 40 points. At y 500
    // the point is below the scroller (y 100..400), so nothing scrolls and the call returns false.
    EXPECT_TRUE(Application::shared().touchDispatcher().scrollWheel({100, 150}, 40));
    EXPECT_EQ(scroller->scrolled, 40);
    EXPECT_FALSE(Application::shared().touchDispatcher().scrollWheel({100, 500}, 40));
}

// A view that may become first responder and accepts text. insertText appends, deleteBackward
// drops the last char when there is one, and each motionEnded counts one shake.
class Field : public View, public TextInput {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override {
        if (!text.empty()) text.pop_back();
    }
    void motionEnded(MotionEvent) override { ++shakes; }
    std::string text;
    int shakes = 0;
};

// With no first responder, type returns false. Once the field is first responder, typing "abc" and
// one backspace leaves "ab", and the shake reaches the field too.
TEST_F(TouchTest, TypingAndShakeGoToTheFirstResponder) {
    EXPECT_FALSE(ui.type("x")) << "nobody takes text";
    auto field = View::make<Field>(Rect{0, 100, 320, 40});
    root->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(ui.type("abc"));
    EXPECT_TRUE(ui.backspace());
    EXPECT_EQ(field->text, "ab");
    ui.shake();
    EXPECT_EQ(field->shakes, 1);
}

// With no first responder, a shake goes to the front controller, here the one pushed on top of the
// navigation stack. The journal is cleared after the push, so the only entry left shows that the
// root controller got nothing.
TEST_F(TouchTest, ShakeWithoutFirstResponderGoesToTheFrontController) {
    Journal journal;
    auto top = ViewController::make<JournalController>("Top", &journal);
    auto nav = ViewController::make<NavigationController>(ViewController::make<JournalController>("Root", &journal));
    auto w = showKeyWindow(nav);
    nav->push(top, false);
    journal.clear();
    ui.shake();
    EXPECT_EQ(journal, (Journal{"Top.shake"}));
}

} // namespace
} // namespace vk::test
