/*
 * Tests the view controller lifecycle: lazy view loading, appearance callbacks for window roots,
 * navigation push and pop, and modal present and dismiss. Each controller is a JournalController
 * writing into the fixture's shared journal. Each since(journal, mark) call returns only the
 * entries added after the previous call and moves mark, so a bare call discards setup entries.
 * Animated transitions run on the ui clock and end between 0.29 s and 0.31 s after they start.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace vk::test {
namespace {


class ViewControllerTest : public UiTest {
protected:
    Journal journal;
    // Position in the journal up to which since has already returned entries.
    size_t mark = 0;
    // Creates a journal controller under the given name that logs into the fixture's journal.
    std::shared_ptr<JournalController> make(const std::string& name) {
        return ViewController::make<JournalController>(name, &journal);
    }
};

// The first view() call loads the view and logs loadView then didLoad. The second call returns the
// same object without logging. The loaded view names the controller as both its owner and its next
// responder.
TEST_F(ViewControllerTest, ViewLoadsOnceOnFirstUse) {
    auto c = make("A");
    EXPECT_FALSE(c->isViewLoaded());
    View* first = c->view().get();
    View* second = c->view().get();
    EXPECT_EQ(first, second);
    EXPECT_EQ(journal, (Journal{"A.loadView", "A.didLoad"}));
    EXPECT_EQ(first->owningController(), c.get());
    EXPECT_EQ(first->nextResponder(), c.get());
}

// Showing the window runs the whole load and appear sequence. Hiding the window makes its root
// disappear, with will before did.
TEST_F(ViewControllerTest, WindowRootAppearsWhenShownAndDisappearsWhenHidden) {
    auto root = make("A");
    auto window = showKeyWindow(root);
    EXPECT_EQ(since(journal, mark), (Journal{"A.loadView", "A.didLoad", "A.willAppear", "A.didAppear"}));
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->view()->superview(), window.get());
    window->setHidden(true);
    EXPECT_EQ(since(journal, mark), (Journal{"A.willDisappear", "A.didDisappear"}));
}

// An animated push logs loading and both will-events at once, while the did-events wait for the
// slide to end. After the push only B's view remains in the navigation view. During the pop, B
// stays the navigation controller's child until the slide ends, and then both the controller and
// its view are detached.
TEST_F(ViewControllerTest, AnimatedPushAndPopReportAppearanceAroundTheSlide) {
    auto a = make("A");
    auto nav = ViewController::make<NavigationController>(a);
    auto window = showKeyWindow(nav);
    since(journal, mark);

    auto b = make("B");
    nav->push(b, true);
    EXPECT_EQ(since(journal, mark), (Journal{"B.loadView", "B.didLoad", "A.willDisappear", "B.willAppear"}));
    // 0.29 s falls just short of the slide's end, and the next 0.02 s crosses it.
    ui.advance(0.29);
    EXPECT_TRUE(since(journal, mark).empty());
    ui.advance(0.02);
    EXPECT_EQ(since(journal, mark), (Journal{"A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(b->view()->superview(), nav->view().get());
    EXPECT_EQ(a->view()->superview(), nullptr);

    nav->pop(true);
    EXPECT_EQ(since(journal, mark), (Journal{"B.willDisappear", "A.willAppear"}));
    EXPECT_EQ(b->navigationController(), nav.get()) << "still its parent while it slides away";
    ui.advance(0.3);
    EXPECT_EQ(since(journal, mark), (Journal{"B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(b->view()->superview(), nullptr);
}

TEST_F(ViewControllerTest, PushWithoutAnimationCompletesAtOnce) {
    auto nav = ViewController::make<NavigationController>(make("A"));
    auto window = showKeyWindow(nav);
    since(journal, mark);
    // Without animation, the did-events follow the will-events within the same call.
    nav->push(make("B"), false);
    EXPECT_EQ(since(journal, mark),
              (Journal{"B.loadView", "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
}

// A second push 0.1 s into the first slide finishes the first slide at once (A didDisappear, B
// didAppear) before starting its own. Only C's slide is then pending, and the stack holds three
// controllers.
TEST_F(ViewControllerTest, PushBeforeTheSlideEndsFinishesTheFirstOne) {
    auto nav = ViewController::make<NavigationController>(make("A"));
    auto window = showKeyWindow(nav);
    nav->push(make("B"), true);
    since(journal, mark);
    ui.advance(0.1);
    nav->push(make("C"), true);
    EXPECT_EQ(since(journal, mark), (Journal{"A.didDisappear", "B.didAppear", "C.loadView", "C.didLoad",
                                             "B.willDisappear", "C.willAppear"}));
    ui.advance(0.3);
    EXPECT_EQ(since(journal, mark), (Journal{"B.didDisappear", "C.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

// The presented view becomes a direct subview of the window, sized to its bounds. When the slide
// ends, the presenting view is taken out of the window. Dismissing puts the presenting view back
// at the start of the slide, before any did-event, and the completion runs once at the end.
TEST_F(ViewControllerTest, PresentAndDismissCoverTheWindowAndReportAppearance) {
    auto a = make("A");
    auto window = showKeyWindow(a);
    since(journal, mark);

    auto b = make("B");
    bool presented = false;
    ASSERT_TRUE(a->present(b, true, [&] { presented = true; }));
    EXPECT_EQ(since(journal, mark), (Journal{"B.loadView", "B.didLoad", "A.willDisappear", "B.willAppear"}));
    EXPECT_EQ(a->presentedViewController(), b.get());
    EXPECT_EQ(b->presentingViewController(), a.get());
    ui.advance(0.3);
    EXPECT_TRUE(presented);
    EXPECT_EQ(since(journal, mark), (Journal{"A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(b->view()->superview(), window.get());
    EXPECT_EQ(b->view()->frame(), window->bounds());
    EXPECT_EQ(a->view()->superview(), nullptr) << "the covered controller leaves the window";

    int dismissed = 0;
    b->dismiss(true, [&] { ++dismissed; });
    EXPECT_EQ(since(journal, mark), (Journal{"B.willDisappear", "A.willAppear"}));
    EXPECT_EQ(a->view()->superview(), window.get());
    ui.advance(0.3);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(since(journal, mark), (Journal{"B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->view()->superview(), nullptr);
}

// A present called from a controller nested in tab and navigation containers is carried out by the
// outermost one. While that presentation exists, present from any controller in the tree returns
// false. It runs no completion and does not load the refused controller. Only the presented
// controller may present on top.
TEST_F(ViewControllerTest, PresentWhilePresentingIsIgnored) {
    auto tabs = ViewController::make<TabBarController>();
    auto inner = make("A");
    auto nav = ViewController::make<NavigationController>(inner);
    tabs->setViewControllers({nav});
    auto window = showKeyWindow(tabs);

    auto first = make("B");
    ASSERT_TRUE(inner->present(first, true));
    EXPECT_EQ(first->presentingViewController(), tabs.get()) << "presented from the outermost container";

    // From the same controller and from another controller of the same
    // tree, while the first one slides in and after.
    auto second = make("C");
    bool completed = false;
    EXPECT_FALSE(inner->present(second, false, [&] { completed = true; }));
    ui.advance(0.3);
    EXPECT_FALSE(tabs->present(second, true, [&] { completed = true; }));
    ui.advance(0.3);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(second->isViewLoaded());
    EXPECT_EQ(tabs->presentedViewController(), first.get());

    // The presented controller itself may present on top.
    EXPECT_TRUE(first->present(second, false));
    EXPECT_EQ(second->presentingViewController(), first.get());
}

// Dismissing from the bottom of an A, B, C chain closes both presented controllers. Only C, the
// one showing, logs disappearance and B logs nothing. The completion runs once, and A's view is
// left as the window's only subview.
TEST_F(ViewControllerTest, DismissFromBelowClosesEveryPresentedController) {
    auto a = make("A");
    auto window = showKeyWindow(a);
    auto b = make("B");
    auto c = make("C");
    ASSERT_TRUE(a->present(b, false));
    ASSERT_TRUE(b->present(c, false));
    since(journal, mark);

    int completions = 0;
    a->dismiss(false, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(since(journal, mark),
              (Journal{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(c->view()->superview(), nullptr);
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews().front(), a->view());
}

// Calling dismiss on the root of a presented navigation controller closes the whole navigation
// controller that contains it.
TEST_F(ViewControllerTest, DismissFromAPresentedNavigationRootClosesTheNavigation) {
    auto a = make("A");
    auto window = showKeyWindow(a);
    auto login = make("Login");
    auto nav = ViewController::make<NavigationController>(login);
    ASSERT_TRUE(a->present(nav, false));
    login->dismiss(false);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(nav->view()->superview(), nullptr);
}

// With nothing presented, dismiss still runs its completion exactly once, even when animation is
// requested.
TEST_F(ViewControllerTest, DismissWithNothingPresentedStillCompletes) {
    auto a = make("A");
    auto window = showKeyWindow(a);
    int completions = 0;
    a->dismiss(true, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
}

// The view is loaded but sits in no window, so present is refused and nothing is recorded as
// presented.
TEST_F(ViewControllerTest, PresentFromAControllerOutsideAnyWindowIsRefused) {
    auto a = make("A");
    a->view();
    EXPECT_FALSE(a->present(make("B"), false));
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

// Dismissing 0.1 s into the present slide still runs the present completion. After both slides,
// the presenting controller is back in the window and visible, and the presented one is detached
// and not visible.
TEST_F(ViewControllerTest, DismissDuringThePresentSlideWins) {
    auto a = make("A");
    auto window = showKeyWindow(a);
    auto b = make("B");
    bool presentDone = false;
    ASSERT_TRUE(a->present(b, true, [&] { presentDone = true; }));
    ui.advance(0.1);
    b->dismiss(true);
    ui.advance(0.5);
    EXPECT_TRUE(presentDone);
    EXPECT_EQ(a->view()->superview(), window.get()) << "the presenting view is back";
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
}

} // namespace
} // namespace vk::test
