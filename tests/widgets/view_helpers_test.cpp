/*
 * Tests the ViewHelpers free functions on plain views. They cover frame setters, edge getters,
 * finding a view's controller, centring and vertical offsets, timed fade and slide moves, and
 * border strips. The animated checks use the environment's advance to move time forward, so
 * completions can be checked at a set moment.
 */
#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "support/TestEnvironment.h"
#include "widgets/ViewHelpers.h"

using namespace vk;

namespace {
class ViewHelpersTest : public vk::test::TestEnvironment {};
} // namespace

TEST_F(ViewHelpersTest, FrameSettersReplaceOnePartAndKeepTheRest) {
    const struct {
        const char* name;
        std::function<void(View&)> change;
        Rect expected;
    } cases[] = {
        {"width", [](View& v) { ViewHelpers::setFrameWidth(v, 50); }, {15, 100, 50, 40}},
        {"height", [](View& v) { ViewHelpers::setFrameHeight(v, 7); }, {15, 100, 200, 7}},
        {"x", [](View& v) { ViewHelpers::setFrameX(v, -3); }, {-3, 100, 200, 40}},
        {"y", [](View& v) { ViewHelpers::setFrameY(v, 0); }, {15, 0, 200, 40}},
        {"size", [](View& v) { ViewHelpers::setFrameSize(v, 1, 2); }, {15, 100, 1, 2}},
    };
    // Each case gets a new view at {15,100,200,40}, so one setter's change cannot carry into the
    // next case.
    for (const auto& c : cases) {
        auto view = View::make(Rect{15, 100, 200, 40});
        c.change(*view);
        EXPECT_EQ(view->frame(), c.expected) << c.name;
    }
}

TEST_F(ViewHelpersTest, EdgeGettersGiveWhereTheNextViewStarts) {
    auto view = View::make(Rect{15, 100, 200, 40});
    // End Y is y + height + gap: 100 + 40 + 10 = 150. End X works the same way, and a negative gap
    // pulls it back (15 + 200 - 5 = 210).
    EXPECT_DOUBLE_EQ(ViewHelpers::getEndYwith(*view, 10), 150);
    EXPECT_DOUBLE_EQ(ViewHelpers::getEndXwith(*view, 0), 215);
    EXPECT_DOUBLE_EQ(ViewHelpers::getEndXwith(*view, -5), 210);
    EXPECT_DOUBLE_EQ(ViewHelpers::getXWithTargetViewWidth(*view, 10, 2), 3);
}

TEST_F(ViewHelpersTest, ViewControllerForViewLooksFromTheSuperviewUp) {
    auto controller = ViewController::make();
    auto child = View::make(Rect{0, 0, 10, 10});
    controller->view()->addSubview(child);
    EXPECT_EQ(ViewHelpers::viewControllerForView(*child), controller.get());

    // Deeper in the tree.
    auto grandchild = View::make(Rect{0, 0, 5, 5});
    child->addSubview(grandchild);
    EXPECT_EQ(ViewHelpers::viewControllerForView(*grandchild), controller.get());

    // The view itself is not looked at: the root view has no superview.
    EXPECT_EQ(ViewHelpers::viewControllerForView(*controller->view()), nullptr);
    auto loose = View::make(Rect{0, 0, 10, 10});
    EXPECT_EQ(ViewHelpers::viewControllerForView(*loose), nullptr);
}

TEST_F(ViewHelpersTest, ResponderChainLookupStartsAtTheViewItself) {
    auto controller = ViewController::make();
    auto child = View::make(Rect{0, 0, 10, 10});
    controller->view()->addSubview(child);
    // Unlike viewControllerForView, this search starts at the view itself, so the root view finds
    // its own controller.
    EXPECT_EQ(ViewHelpers::traverseResponderChainForUIViewController(*controller->view()), controller.get());
    EXPECT_EQ(ViewHelpers::firstAvailableUIViewController(*child), controller.get());
    auto loose = View::make(Rect{0, 0, 10, 10});
    EXPECT_EQ(ViewHelpers::firstAvailableUIViewController(*loose), nullptr);
}

TEST_F(ViewHelpersTest, CentringAndOffsets) {
    auto outer = View::make(Rect{0, 7, 300, 200});
    auto middle = View::make(Rect{0, 20, 300, 100});
    auto inner = View::make(Rect{0, 5, 100, 40});
    outer->addSubview(middle);
    middle->addSubview(inner);

    // Only offsets below the given ancestor are added: inner 5 + middle 20 = 25. With no ancestor
    // given, outer's 7 is also added, giving 32.
    EXPECT_DOUBLE_EQ(ViewHelpers::offsetyFromSuperView(*inner, outer.get()), 25);
    EXPECT_DOUBLE_EQ(ViewHelpers::offsetyFromSuperView(*inner, nullptr), 32);

    ViewHelpers::setUIViewCenter(*inner);
    ViewHelpers::setUIViewMiddle(*inner);
    // Centred in the 300-by-100 middle view: x = (300-100)/2 = 100 and y = (100-40)/2 = 30.
    EXPECT_EQ(inner->frame(), (Rect{100, 30, 100, 40}));

    ViewHelpers::setUIViewCenterOf(*inner, nullptr);
    EXPECT_DOUBLE_EQ(inner->frame().x, 100);
    auto other = View::make(Rect{0, 0, 120, 10});
    ViewHelpers::setUIViewCenterOf(*inner, other.get());
    // Centred horizontally against the 120-wide view: (120-100)/2 = 10.
    EXPECT_DOUBLE_EQ(inner->frame().x, 10);

    ViewHelpers::setSubViewsMiddle(*middle);
    EXPECT_DOUBLE_EQ(inner->frame().y, 30);

    auto alone = View::make(Rect{4, 4, 10, 10});
    // A view with no superview has nothing to centre in, so its frame stays the same.
    ViewHelpers::setUIViewCenter(*alone);
    EXPECT_EQ(alone->frame(), (Rect{4, 4, 10, 10}));
}

TEST_F(ViewHelpersTest, HideFadesThenRemovesAndReportsFinished) {
    auto parent = View::make(Rect{0, 0, 100, 100});
    auto view = View::make(Rect{0, 0, 10, 10});
    parent->addSubview(view);
    int calls = 0;
    bool finishedFlag = false;
    ViewHelpers::hideWithTime(*view, 0.3, [&](bool finished) {
        ++calls;
        finishedFlag = finished;
    });
    // The alpha is already 0.1 right after the call, but the view stays in its parent until the
    // 0.3-second duration passes.
    EXPECT_DOUBLE_EQ(view->alpha(), 0.1);
    EXPECT_EQ(view->superview(), parent.get());
    advance(0.31);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finishedFlag);
    EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(ViewHelpersTest, AnimatedMovesEndAtTheTargetAndRunTheCompletion) {
    auto view = View::make(Rect{0, 50, 10, 10});
    ViewHelpers::slideUp(*view, 20, 0.2);
    // The target frame applies at once: 50 - 20 = 30, then 30 + 5 = 35 after slideDown. The
    // completions run only after time is advanced.
    EXPECT_DOUBLE_EQ(view->frame().y, 30);
    ViewHelpers::slideDown(*view, 5, 0.2);
    EXPECT_DOUBLE_EQ(view->frame().y, 35);
    int done = 0;
    ViewHelpers::scrollToX(*view, 70, 0.2, [&] { ++done; });
    ViewHelpers::scrollToY(*view, 1, 0.2, [&] { ++done; });
    EXPECT_EQ(view->frame(), (Rect{70, 1, 10, 10}));
    EXPECT_EQ(done, 0);
    advance(0.25);
    EXPECT_EQ(done, 2);

    view->setHidden(true);
    ViewHelpers::show(*view);
    EXPECT_FALSE(view->isHidden());
}

TEST_F(ViewHelpersTest, BorderStripsOnlyForSidesAboveZero) {
    auto view = View::make(Rect{0, 0, 100, 50});
    view->setBorder(0, Color::redColor());
    // Only positive widths add a strip, so the two strips are the 1-point top and the 2-point
    // bottom at y 50 - 2 = 48. Each strip takes the view's border colour, not a width.
    ViewHelpers::setBorderWithTop(*view, 1, 0, 2, -1);
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(view->subviews()[0]->frame(), (Rect{0, 0, 100, 1}));
    EXPECT_EQ(view->subviews()[1]->frame(), (Rect{0, 48, 100, 2}));
    EXPECT_EQ(view->subviews()[1]->backgroundColor(), Color::redColor());
}
