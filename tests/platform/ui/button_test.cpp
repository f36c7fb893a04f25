/*
 * Tests how a Button resolves its title, title colour, image and background for each control
 * state, and how it handles touches. Values set for a missing state fall back to another state. An
 * attributed title takes precedence over the plain one. TouchUpInside fires only when the finger
 * lifts inside the frame. A disabled button passes its touches to the view beneath. The single
 * action block runs after the added actions. The image and title are laid out as a centred pair.
 * Each test builds fresh views with View::make and drives them through the Finger and tapAt
 * helpers.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "UiTestSupport.h"

using namespace vk;
using vk::test::Finger;
using vk::test::tapAt;

namespace {

// Adds nothing of its own; every test gets the UiTest setup and a fresh fixture object.
class ButtonTest : public vk::test::UiTest {};

// Counts the touches that reach it (what passes through a control).
class TouchRecorder : public View {
public:
    using View::View;
    // Each override only counts and does not call View's handler, so began and ended show how many
    // touch events a child control let through to this view.
    void touchesBegan(const Touch&) override { ++began; }
    void touchesEnded(const Touch&) override { ++ended; }
    int began = 0, ended = 0;
};

// Gives each state a distinct title so an assertion can compare the shown text with
// name(expected); "?" is returned only for a value outside the four listed enumerators.
const char* name(ControlState s) {
    switch (s) {
    case ControlState::Normal: return "Normal";
    case ControlState::Highlighted: return "Highlighted";
    case ControlState::Selected: return "Selected";
    case ControlState::Disabled: return "Disabled";
    }
    return "?";
}

// Only the red channel depends on the state: red is the state's underlying value divided by 4, so
// a value of 2 gives 0.5. Green and blue are fixed, so two states get different colours exactly
// when their values differ.
Color colorFor(ControlState s) { return Color::rgba(float(int(s)) / 4, 0.5f, 0.25f); }

} // namespace

TEST_F(ButtonTest, EachPerStateValueResolvesForTheCurrentStateWithFallbackToNormal) {
    struct Case {
        std::set<ControlState> set;
        bool enabled, selected, highlighted;
        ControlState expected;
    };
    using S = ControlState;
    // The table shows the resolution order. Highlighted beats Selected when both are set and
    // present. Disabled wins when it is present. A missing Disabled value falls back to Selected,
    // not to Normal, when the button is selected (the second-to-last row). A highlight flag with
    // no Highlighted value shows the underlying state.
    const Case cases[] = {
        {{S::Normal}, true, false, false, S::Normal},
        {{S::Normal}, true, false, true, S::Normal},
        {{S::Normal, S::Highlighted}, true, false, true, S::Highlighted},
        {{S::Normal, S::Highlighted}, true, false, false, S::Normal},
        {{S::Normal, S::Selected}, true, true, false, S::Selected},
        {{S::Normal, S::Selected}, true, true, true, S::Selected},
        {{S::Normal, S::Selected, S::Highlighted}, true, true, true, S::Highlighted},
        {{S::Normal, S::Disabled}, false, false, false, S::Disabled},
        {{S::Normal, S::Highlighted}, false, false, false, S::Normal},
        {{S::Normal, S::Selected}, false, true, false, S::Selected},
        {{S::Normal, S::Selected, S::Disabled}, false, true, false, S::Disabled},
    };
    for (const auto& c : cases) {
        // A new button per case, so values set for one case cannot leak into the next.
        auto button = View::make<Button>(Rect{0, 0, 200, 44});
        // The maps keep the exact shared_ptrs handed to the button, so the later checks compare
        // identity rather than pixels.
        std::map<S, std::shared_ptr<Image>> images, backgrounds;
        for (S s : c.set) {
            images[s] = Image::solid(colorFor(s), {10, 10});
            backgrounds[s] = Image::solid(colorFor(s), {1, 1});
            button->setTitle(name(s), s);
            button->setTitleColor(colorFor(s), s);
            button->setImage(images[s], s);
            button->setBackgroundImage(backgrounds[s], s);
        }
        // The flags are set after the values, so the checks also show that the title label and
        // image view follow a state change, not only a value being set.
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        SCOPED_TRACE(std::string("expect ") + name(c.expected));
        EXPECT_EQ(button->currentTitle(), name(c.expected));
        EXPECT_EQ(button->displayedText(), name(c.expected));
        EXPECT_EQ(button->titleLabel()->text(), name(c.expected));
        EXPECT_EQ(button->titleLabel()->textColor(), colorFor(c.expected));
        // images[c.expected] never inserts a null entry, because every row's expected state is in
        // its set.
        EXPECT_EQ(button->currentImage(), images[c.expected]);
        EXPECT_EQ(button->imageView()->image(), images[c.expected]);
        EXPECT_EQ(button->currentBackgroundImage(), backgrounds[c.expected]);
    }
}

TEST_F(ButtonTest, AttributedTitleWinsOverThePlainTitleAndClearingItBringsThePlainOneBack) {
    auto button = View::make<Button>(Rect{0, 0, 200, 44});
    button->setTitle("plain");
    // The bold, coloured run covers only part of the string; the check below compares the whole
    // attributed value with the label's.
    AttributedString rich{"剩余话费: 12", {{6, 8, Font::bold(18), Color::rgba(1, 0.9f, 0)}}};
    button->setAttributedTitle(rich);
    EXPECT_EQ(button->displayedText(), "剩余话费: 12");
    EXPECT_EQ(button->titleLabel()->attributedText(), rich);
    // An empty attributed title counts as none, so the plain "plain" title is shown again.
    button->setAttributedTitle({});
    EXPECT_EQ(button->displayedText(), "plain");
}

TEST_F(ButtonTest, TouchUpInsideOnlyWhenTheFingerIsLiftedInside) {
    struct Case {
        const char* path;
        std::vector<Point> moves;
        Point lift;
        int upInside;
        bool highlightedBeforeLift;
    };
    // The button lies at (50, 50, 100, 40) in a 300 x 300 root.
    const Case cases[] = {
        {"lifted where it went down", {}, {100, 70}, 1, true},
        {"moved within and lifted", {{60, 55}, {140, 85}}, {140, 85}, 1, true},
        {"dragged out and lifted outside", {{100, 120}}, {100, 120}, 0, false},
        {"dragged out and back in", {{100, 120}, {100, 60}}, {100, 60}, 1, true},
        {"lifted just past the right edge", {}, {150, 70}, 0, true},
    };
    // The button spans x 50..150 and y 50..90. A lift at x 150 counts as outside, since the right
    // edge is excluded. A move to y 120 clears the highlight, and moving back inside restores it.
    // With no moves, the highlight holds until the lift.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto root = View::make(Rect{0, 0, 300, 300});
        auto button = View::make<Button>(Rect{50, 50, 100, 40});
        root->addSubview(button);
        int down = 0, upInside = 0;
        button->addAction(ControlEvent::TouchDown, [&](Control&) { ++down; });
        button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++upInside; });
        Finger finger(*root);
        // ASSERT stops a case whose touch missed the button, since its counters would mean
        // nothing.
        ASSERT_EQ(finger.down({100, 70}), button.get());
        EXPECT_TRUE(button->isHighlighted());
        for (Point p : c.moves) finger.move(p);
        EXPECT_EQ(button->isHighlighted(), c.highlightedBeforeLift);
        finger.up(c.lift);
        // The lift always clears the highlight, whether it happens inside or outside.
        EXPECT_FALSE(button->isHighlighted());
        // TouchDown fires exactly once on every path; only TouchUpInside depends on where the
        // finger lifts.
        EXPECT_EQ(down, 1);
        EXPECT_EQ(upInside, c.upInside);
    }
}

TEST_F(ButtonTest, DisabledButtonReportsNothingAndPassesItsTouchesOn) {
    auto root = View::make<TouchRecorder>(Rect{0, 0, 300, 300});
    auto button = View::make<Button>(Rect{50, 50, 100, 40});
    root->addSubview(button);
    int events = 0, blocks = 0;
    // One registration for two ORed events, so one enabled tap adds 2 to events (TouchDown and
    // TouchUpInside).
    button->addAction(ControlEvent::TouchDown | ControlEvent::TouchUpInside, [&](Control&) { ++events; });
    button->setAction([&] { ++blocks; });
    button->setEnabled(false);

    // Hit testing still returns the disabled button, yet its began and ended touches reach the
    // root's recorder.
    EXPECT_EQ(tapAt(*root, {100, 70}), button.get());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(blocks, 0);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(root->began, 1);
    EXPECT_EQ(root->ended, 1);

    button->setEnabled(true);
    tapAt(*root, {100, 70});
    EXPECT_EQ(events, 2);
    EXPECT_EQ(blocks, 1);
    // Once enabled, the button consumes the touch, so root->began stays at the 1 from the disabled
    // tap.
    EXPECT_EQ(root->began, 1);
}

TEST_F(ButtonTest, DisablingWhileTheFingerIsDownEndsTheTouchWithoutAction) {
    auto root = View::make(Rect{0, 0, 300, 300});
    auto button = View::make<Button>(Rect{50, 50, 100, 40});
    root->addSubview(button);
    int upInside = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++upInside; });
    Finger finger(*root);
    finger.down({100, 70});
    // Disabling while the finger is down must drop both the pending TouchUpInside and the
    // highlight.
    button->setEnabled(false);
    finger.up({100, 70});
    EXPECT_EQ(upInside, 0);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ButtonTest, OneActionBlockRunsAfterTheAddedActionsAndSettingAnotherReplacesIt) {
    auto root = View::make(Rect{0, 0, 300, 300});
    auto button = View::make<Button>(Rect{0, 0, 100, 40});
    root->addSubview(button);
    std::vector<std::string> calls;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { calls.push_back("added"); });
    // setAction holds one block, so "first" is replaced by "second". The block runs after the
    // actions added with addAction.
    button->setAction([&] { calls.push_back("first"); });
    button->setAction([&] { calls.push_back("second"); });
    tapAt(*root, {50, 20});
    EXPECT_EQ(calls, (std::vector<std::string>{"added", "second"}));

    // A null block removes the action while keeping the added actions.
    button->setAction(nullptr);
    calls.clear();
    tapAt(*root, {50, 20});
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST_F(ButtonTest, AnActionMayRemoveAndReleaseItsOwnButton) {
    auto root = View::make(Rect{0, 0, 300, 300});
    auto button = View::make<Button>(Rect{0, 0, 100, 40});
    root->addSubview(button);
    int ran = 0;
    std::weak_ptr<View> weak = button;
    // The block captures only a weak_ptr, so it does not keep its own button alive. Locking it
    // inside the action gives a temporary owner for the removal call.
    button->setAction([&ran, weak] {
        ++ran;
        if (auto b = weak.lock()) b->removeFromSuperview();
    });
    // After this reset, removeFromSuperview inside the action drops the last owner while the tap
    // is still being dispatched; the test expects the button to be freed once the tap ends.
    button.reset();  // only the root owns it now
    tapAt(*root, {50, 20});
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(root->subviews().empty());
    EXPECT_TRUE(weak.expired());
}

TEST_F(ButtonTest, ImageAndTitleSitSideBySideCentredInTheContentArea) {
    auto button = View::make<Button>(Rect{0, 0, 200, 40});
    button->setImage(Image::solid(Color::black(), {20, 20}));
    button->setTitle("呼叫");
    button->layoutIfNeeded();
    Rect image = button->imageView()->frame();
    Rect title = button->titleLabel()->frame();
    EXPECT_EQ(image.size(), (Size{20, 20}));
    EXPECT_GT(title.width, 0);
    // The title starts exactly where the image ends. The pair's span is centred on 100, half the
    // 200-wide button, and both are centred on y 20, half of 40.
    EXPECT_DOUBLE_EQ(title.x, image.maxX());
    EXPECT_NEAR((image.x + title.maxX()) / 2, 100, 1e-9);
    EXPECT_NEAR(image.midY(), 20, 1e-9);
    EXPECT_NEAR(title.midY(), 20, 1e-9);

    // Content insets move the centre of the pair; title insets move the title.
    button->setContentEdgeInsets({0, 40, 0, 0});
    // A left content inset of 40 leaves a content area of x 40..200, so the pair centres on 120.
    button->layoutIfNeeded();
    EXPECT_NEAR((button->imageView()->frame().x + button->titleLabel()->frame().maxX()) / 2, 120, 1e-9);
    button->setContentEdgeInsets({});
    button->setTitleEdgeInsets({0, 10, 0, 0});
    button->layoutIfNeeded();
    // A 10-point left title inset moves the title by half that, 5 points, and leaves the image
    // where it was.
    EXPECT_NEAR(button->titleLabel()->frame().x, title.x + 5, 1e-9);
    EXPECT_NEAR(button->imageView()->frame().x, image.x, 1e-9);

    // Left alignment starts the pair at the content's left edge.
    button->setTitleEdgeInsets({});
    button->setContentHorizontalAlignment(Button::ContentAlignment::Left);
    button->setContentEdgeInsets({0, 8, 0, 0});
    button->layoutIfNeeded();
    // With left alignment and a left content inset of 8, the image starts at x 8.
    EXPECT_DOUBLE_EQ(button->imageView()->frame().x, 8);
}

TEST_F(ButtonTest, TouchesOnTheTitleOrImageReachTheButton) {
    auto root = View::make(Rect{0, 0, 300, 300});
    auto button = View::make<Button>(Rect{0, 0, 200, 40});
    button->setImage(Image::solid(Color::black(), {20, 20}));
    button->setTitle("Go");
    root->addSubview(button);
    button->layoutIfNeeded();
    // Points over the image view and the title label hit-test to the button itself, so those
    // subviews do not take the touches.
    EXPECT_EQ(root->hitTest(button->imageView()->center()), button.get());
    EXPECT_EQ(root->hitTest(button->titleLabel()->center()), button.get());
}
