/*
 * Tests the smaller controls: Switch, ActivityIndicator, PageControl, SegmentedControl and
 * SearchBar. Each is added to the fixture's 320 x 480 root and driven by simulated taps and the
 * fixture clock via advance. The tests check which user actions report ValueChanged or reach a
 * delegate, and that changes made from code stay silent. They also check that indices are clamped
 * or reset, and that animations advance with the clock. Finally, they check that released controls
 * leave no timer or delegate call behind.
 */
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "UiTestSupport.h"
#include "support/ColorMatch.h"

using namespace vk;
using vk::test::tapAt;

namespace {

class ControlsTest : public vk::test::UiTest {
protected:
    // gtest builds a new fixture for every test, so each test starts with an empty root.
    std::shared_ptr<View> root = View::make(Rect{0, 0, 320, 480});
};

} // namespace

TEST_F(ControlsTest, SwitchFlipsAndReportsOncePerTap) {
    auto sw = View::make<Switch>();
    sw->setFrame({100, 100, Switch::defaultWidth, Switch::defaultHeight});
    root->addSubview(sw);
    std::vector<bool> reported;
    // The static_cast relies on this action being registered only on a Switch.
    sw->addAction(ControlEvent::ValueChanged, [&](Control& c) { reported.push_back(static_cast<Switch&>(c).isOn()); });

    tapAt(*root, {120, 115});
    EXPECT_TRUE(sw->isOn());
    tapAt(*root, {120, 115});
    EXPECT_FALSE(sw->isOn());
    tapAt(*root, {120, 115});
    // Each tap flips the switch and reports its new value once: on, off, on.
    EXPECT_EQ(reported, (std::vector<bool>{true, false, true}));

    // From code: no report.
    sw->setOn(false);
    sw->setOn(false);
    // Neither setOn(false) from code reports. The first one turns the switch off from on, and the
    // second changes nothing.
    EXPECT_EQ(reported.size(), 3u);

    // A finger that slides off does not flip it.
    vk::test::Finger finger(*root);
    // The finger goes down on the switch and lifts outside it, so the value stays off and nothing
    // is reported.
    finger.down({120, 115});
    finger.move({120, 200});
    finger.up({120, 200});
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(ControlsTest, SwitchKnobSlidesOverTheAnimationAndTheTrackTakesTheOnColour) {
    auto sw = View::make<Switch>();
    root->addSubview(sw);
    // knobFrame computes the knob rect for a value without changing the switch; the off rect lies
    // left of the on rect, and the on rect stays within the default width.
    Rect off = sw->knobFrame(false), on = sw->knobFrame(true);
    EXPECT_EQ(sw->knob()->frame(), off);
    EXPECT_LT(off.x, on.x);
    EXPECT_LE(on.maxX(), Switch::defaultWidth);

    sw->setOn(true, true);
    // The model frame jumps to the target at once, while presentationFrame moves over
    // animationDuration.
    EXPECT_EQ(sw->knob()->frame(), on);  // the model value at once
    advance(Switch::animationDuration / 2);
    double midX = sw->knob()->presentationFrame().x;
    EXPECT_GT(midX, off.x);
    EXPECT_LT(midX, on.x);
    // The extra 0.01 moves the clock past the end of the animation rather than exactly onto it.
    advance(Switch::animationDuration / 2 + 0.01);
    EXPECT_EQ(sw->knob()->presentationFrame(), on);
    EXPECT_EQ(sw->presentationBackgroundColor(), sw->onTintColor());

    // Without the animation flag, the knob's presentation frame snaps straight to the off
    // position.
    sw->setOn(false);
    EXPECT_EQ(sw->knob()->presentationFrame(), off);
    EXPECT_EQ(sw->backgroundColor(), sw->offTintColor());
}

TEST_F(ControlsTest, SpinnerTurnsOnTheClockAndHidesWhenStopped) {
    auto spinner = View::make<ActivityIndicator>(ActivityIndicator::Style::WhiteLarge);
    // The WhiteLarge style sizes the spinner to 37 x 37, and the spinner stays hidden until it is
    // started.
    EXPECT_EQ(spinner->frame().size(), (Size{37, 37}));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(spinner->leadingSpoke(), 0);
    advance(0.25 + 0.01);
    // After 0.25 s the leading spoke has moved by 3, and after one more full second it is back on
    // spoke 3.
    EXPECT_EQ(spinner->leadingSpoke(), 3);
    advance(1);
    EXPECT_EQ(spinner->leadingSpoke(), 3);  // one turn a second
    // This first call drains any pending flag, so the next check sees only requests made during
    // the 0.1 s advance; the false that follows shows that taking the flag clears it.
    View::takeNeedsDisplay();
    advance(0.1);
    EXPECT_TRUE(View::takeNeedsDisplay());  // it keeps asking for frames
    EXPECT_FALSE(View::takeNeedsDisplay());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isSpinning());

    // Turning off hidesWhenStopped shows an already stopped spinner at once.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(ControlsTest, AReleasedSpinnerLeavesNoTimerBehind) {
    std::weak_ptr<View> weak;
    {
        auto spinner = View::make<ActivityIndicator>();
        spinner->startAnimating();
        // At the end of the block the weak_ptr is the only reference left, so the spinner is
        // released while it is still animating.
        weak = spinner;
    }
    EXPECT_TRUE(weak.expired());
    advance(1);  // its timer, if any were left, would find nothing
    // A next fire date of distantFuture means no timer is left on the main run loop.
    EXPECT_EQ(RunLoop::main().nextFireDate(), Clock::distantFuture);
}

TEST_F(ControlsTest, PageControlKeepsItsPageInRangeAndTapsStepOnePage) {
    auto pages = View::make<PageControl>(Rect{0, 400, 320, 30});
    root->addSubview(pages);
    pages->setNumberOfPages(3);
    // Out-of-range pages are clamped rather than rejected: 7 becomes 2 (the last of 3), and -1
    // becomes 0.
    pages->setCurrentPage(7);
    EXPECT_EQ(pages->currentPage(), 2);
    pages->setCurrentPage(-1);
    EXPECT_EQ(pages->currentPage(), 0);

    int changes = 0;
    pages->addAction(ControlEvent::ValueChanged, [&](Control&) { ++changes; });
    // A tap right of centre steps forward one page and a tap left of centre steps back. A step on
    // the last page does nothing and reports nothing, so changes ends at 2.
    tapAt(*root, {300, 415});
    EXPECT_EQ(pages->currentPage(), 1);
    tapAt(*root, {300, 415});
    tapAt(*root, {300, 415});  // already on the last page
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(changes, 2);
    tapAt(*root, {10, 415});
    EXPECT_EQ(pages->currentPage(), 1);

    // Three dots of 7 with gaps of 9, centred.
    Rect first = pages->dotRect(0, pages->bounds()), last = pages->dotRect(2, pages->bounds());
    // Three 7-point dots with two 9-point gaps span 39 points; centred on 160, they run from 140.5
    // to 179.5.
    EXPECT_DOUBLE_EQ(last.maxX() - first.x, 3 * 7 + 2 * 9);
    EXPECT_DOUBLE_EQ((first.x + last.maxX()) / 2, 160);

    // Cutting the count to 1 clamps the current page from 1 to 0. A single dot is still shown
    // unless hidesForSinglePage is set.
    pages->setNumberOfPages(1);
    EXPECT_EQ(pages->currentPage(), 0);
    EXPECT_TRUE(pages->showsDots());
    pages->setHidesForSinglePage(true);
    EXPECT_FALSE(pages->showsDots());
    pages->setNumberOfPages(2);
    EXPECT_TRUE(pages->showsDots());
}

TEST_F(ControlsTest, SegmentedControlSelectsTheTappedSegmentAndReportsOnlyChanges) {
    auto seg = View::make<SegmentedControl>(std::vector<std::string>{"全部", "收入", "支出"});
    seg->setFrame({10, 10, 300, 29});
    root->addSubview(seg);
    EXPECT_EQ(seg->selectedIndex(), SegmentedControl::noSegment);
    std::vector<int> reported;
    seg->addAction(ControlEvent::ValueChanged,
                   [&](Control& c) { reported.push_back(static_cast<SegmentedControl&>(c).selectedIndex()); });
    // Three segments share the 300-point width from x 10, so x 260 is in segment 2 and x 20 in
    // segment 0. Tapping the already selected segment again reports nothing, so only 2 and 0 are
    // recorded.
    tapAt(*root, {260, 20});
    tapAt(*root, {260, 20});
    tapAt(*root, {20, 20});
    EXPECT_EQ(reported, (std::vector<int>{2, 0}));
    EXPECT_EQ(seg->displayedText(), "全部");

    // An out-of-range index clears the selection to noSegment, where PageControl would clamp.
    // setTitles with fewer titles also clears it. None of these code changes report.
    seg->setSelectedIndex(1);
    seg->setSelectedIndex(9);
    EXPECT_EQ(seg->selectedIndex(), SegmentedControl::noSegment);
    seg->setSelectedIndex(2);
    seg->setTitles({"a"});
    EXPECT_EQ(seg->selectedIndex(), SegmentedControl::noSegment);
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(ControlsTest, SegmentedControlDrawsThePressedSegmentsTitleInTheHighlightedColour) {
    const Color blue = Color::rgba(0.157f, 0.627f, 0.925f);
    const Color pressedGrey = Color::white(0.831f);
    auto seg = View::make<SegmentedControl>(std::vector<std::string>{"通话记录", "联系人"});
    seg->setFrame({10, 10, 150, 30});
    seg->setBackgroundColor(blue);
    seg->setTintColor(Color::whiteColor());
    seg->setSelectedTitleColor(blue);
    seg->setFont(Font::bold(12));
    seg->setSelectedIndex(0);
    root->addSubview(seg);
    int changes = 0;
    seg->addAction(ControlEvent::ValueChanged, [&](Control&) { ++changes; });
    // The title of each segment as drawn now, over what lies behind it.
    auto titleInk = [&](int index) {
        // The control is rendered at scale 2. The segment rect inset by 8 and 6 keeps only the
        // title area. The background passed to inkColor is white behind the selected segment and
        // blue behind the others.
        auto picture = Renderer::renderView(*seg, 2);
        const Rect title = seg->segmentRect(index, seg->bounds()).insetBy(8, 6);
        return vk::test::inkColor(*picture, title, index == seg->selectedIndex() ? Color::whiteColor() : blue);
    };

    struct Step {
        const char* what;
        std::optional<Color> highlighted;
        Point finger;       // where the finger is, held down since the first step
        int pressed;        // the pressed segment then
        Color secondTitle;  // the drawn title of "联系人"
    };
    // The two segments are 75 points wide: segment 0 spans root x 10..85 and segment 1 spans
    // 85..160. Every step first goes down at (130, 25), on segment 1, before moving, and (130, 80)
    // lies below the control. With no highlighted colour set, the pressed title stays white.
    const std::vector<Step> steps = {
        {"no highlighted colour set", std::nullopt, {130, 25}, 1, Color::whiteColor()},
        {"down on the other segment", pressedGrey, {130, 25}, 1, pressedGrey},
        {"moved onto the selected one", pressedGrey, {40, 25}, 0, Color::whiteColor()},
        {"moved back", pressedGrey, {120, 20}, 1, pressedGrey},
        {"moved outside the control", pressedGrey, {130, 80}, SegmentedControl::noSegment, Color::whiteColor()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        seg->setHighlightedTitleColor(step.highlighted);
        vk::test::Finger finger(*root);
        // A new Finger per step, so each step is one separate touch.
        ASSERT_EQ(finger.down({130, 25}), seg.get());
        finger.move(step.finger);
        EXPECT_EQ(seg->pressedIndex(), step.pressed);
        EXPECT_TRUE(vk::test::colorNear(titleInk(1), step.secondTitle));
        EXPECT_TRUE(vk::test::colorNear(titleInk(0), blue));  // the selected title keeps its colour
        finger.up(step.finger);
        EXPECT_EQ(seg->pressedIndex(), SegmentedControl::noSegment);
        // Lifted on "联系人" it is selected, its title in the selected colour.
        const bool chosen = step.pressed == 1;
        // Only steps that lift on segment 1 select it. These are the first, second and fourth,
        // which gives changes == 3.
        EXPECT_EQ(seg->selectedIndex(), chosen ? 1 : 0);
        EXPECT_TRUE(vk::test::colorNear(titleInk(1), chosen ? blue : Color::whiteColor()));
        // Resetting from code puts segment 0 back for the next step and does not count as a
        // change.
        seg->setSelectedIndex(0);
    }
    EXPECT_EQ(changes, 3);

    // A disabled control shows no pressed segment.
    seg->setEnabled(false);
    // The loop's Finger is gone by now, so a new one starts this touch.
    vk::test::Finger finger(*root);
    finger.down({130, 25});
    EXPECT_EQ(seg->pressedIndex(), SegmentedControl::noSegment);
}

namespace {
// Records each delegate call as a string, in order, so a test can compare the whole sequence at
// once.
struct RecordingSearchDelegate : SearchBarDelegate {
    std::vector<std::string> calls;
    void searchBarTextDidBeginEditing(SearchBar&) override { calls.push_back("begin"); }
    void searchBarTextDidEndEditing(SearchBar&) override { calls.push_back("end"); }
    void searchBarTextDidChange(SearchBar&, const std::string& text) override { calls.push_back("change:" + text); }
    void searchBarSearchButtonClicked(SearchBar&) override { calls.push_back("search"); }
    void searchBarCancelButtonClicked(SearchBar&) override { calls.push_back("cancel"); }
};
} // namespace

TEST_F(ControlsTest, SearchBarTellsItsDelegateOfEditingTypingSearchAndCancel) {
    auto bar = View::make<SearchBar>(Rect{0, 0, 320, SearchBar::defaultHeight});
    root->addSubview(bar);
    auto delegate = std::make_shared<RecordingSearchDelegate>();
    bar->setDelegate(delegate);
    bar->setPlaceholder("搜索 | 0位联系人");
    bar->layoutIfNeeded();
    EXPECT_TRUE(bar->cancelButton()->isHidden());
    EXPECT_EQ(bar->textField()->displayedText(), "搜索 | 0位联系人");

    // The tap at (160, 22) lands on the text field and makes it first responder, which reports
    // "begin".
    tapAt(*root, {160, 22});
    EXPECT_TRUE(bar->textField()->isFirstResponder());
    bar->textField()->insertText("张");
    bar->textField()->deleteBackward();
    // A newline reports "search" and no text change. The setText call that follows reports
    // nothing, since the expected list has no entry for it.
    bar->textField()->insertText("\n");
    bar->setText("from code");
    bar->setShowsCancelButton(true);
    bar->layoutIfNeeded();
    // With the cancel button shown, layout keeps the field's right edge at or before the button.
    EXPECT_LE(bar->textField()->frame().maxX(), bar->cancelButton()->frame().x);
    tapAt(*root, bar->cancelButton()->center());
    bar->endEditing();
    EXPECT_FALSE(bar->textField()->isFirstResponder());
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"begin", "change:张", "change:", "search", "cancel", "end"}));
}

TEST_F(ControlsTest, SearchBarFieldOutlivingItsBarTellsNobody) {
    auto delegate = std::make_shared<RecordingSearchDelegate>();
    std::shared_ptr<TextField> field;
    {
        auto bar = View::make<SearchBar>();
        bar->setDelegate(delegate);
        field = bar->textField();
    }
    // The bar was released at the end of the block while the delegate lives on. The field still
    // takes the text, but no delegate call arrives.
    field->insertText("x");
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(field->text(), "x");
}
