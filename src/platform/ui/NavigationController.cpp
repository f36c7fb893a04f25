/*
 * Implements a stack-based navigation controller. stack_ owns the child controllers from bottom to
 * top, and normally only the top one's view sits in the container below the bar. push, popTo and
 * setViewControllers change the stack first, update the bar and the tab bar, then call transition.
 * transition inserts the new view and either finishes at once or slides the views and finishes in
 * the animation's completion. The finish step waits in pendingFinish_, and every stack change
 * first runs it through finishTransition, so two moves never overlap.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/BackSwipeGesture.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

namespace vk {

namespace {
// How far the lower controller's view sits to the left while another one
// covers it, as a share of the width.
constexpr double kPushParallax = 0.3;
} // namespace

// The navigation controller's root view: lays out the bar and the top view.
class NavigationContainerView : public View {
public:
    using View::View;
    // Hands layout to the owning navigation controller, which places the bar and the top view.
    void layoutSubviews() override {
        if (auto* nav = dynamic_cast<NavigationController*>(owningController())) nav->layoutContent();
    }
};

NavigationController::NavigationController()
    : bar_(View::make<NavigationBar>()), backSwipe_(std::make_shared<BackSwipeGesture>()) {}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
    // A null root leaves the stack empty, and the bar then shows no item.
    if (root) {
        addChild(root);
        stack_.push_back(std::move(root));
    }
    updateBar();
}

// Clears the bar's back action, so a bar that outlives this controller runs nothing on back taps.
NavigationController::~NavigationController() { bar_->setBackAction(nullptr); }

void NavigationController::loadView() {
    auto container = View::make<NavigationContainerView>(Screen::main().bounds());
    setView(container);
    container->addSubview(bar_);
    container->addGestureRecognizer(backSwipe_);
    // This controller owns the bar, so the action captures it weakly to avoid a reference cycle.
    bar_->setBackAction([w = weakSelfAs<NavigationController>()] {
        if (auto nav = w.lock()) nav->pop(true);
    });
    if (auto* top = topViewController()) {
        const auto& v = top->view();
        // Only the top view is placed, just below the bar; views of lower controllers stay out of
        // the container.
        container->insertSubviewBelow(v, bar_.get());
        v->setFrame(contentFrame(*top));
    }
    updateBar();
}

std::vector<ViewController*> NavigationController::childrenForAppearance() const {
    if (auto* top = topViewController()) return {top};
    return {};
}

Rect NavigationController::contentFrame(const ViewController& controller) const {
    Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : Screen::main().bounds();
    // Content starts below the 64-point bar unless the bar is hidden or the controller extends
    // under the top edge: a height of 568 gives y 64 and height 504.
    double top = (barHidden_ || controller.extendsUnderBar(EdgeTop)) ? 0 : NavigationBar::kHeight;
    return {0, top, b.width, b.height - top};
}

bool NavigationController::hidesBottomBar() const {
    // Starts at index 1, so the root's flag is ignored and the bottom bar hides only when a pushed
    // controller asks.
    for (size_t i = 1; i < stack_.size(); ++i)
        if (stack_[i]->hidesBottomBarWhenPushed()) return true;
    return false;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    bar_->setHidden(hidden);
    if (View* v = viewIfLoaded()) v->setNeedsLayout();
}

// ---- stack ----------------------------------------------------------------------

void NavigationController::push(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller) return;
    // A controller that is already in this stack, has a parent or is presented is refused with a
    // warning, and the stack stays unchanged.
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end() || controller->parent() ||
        controller->presentingViewController()) {
        log::warning("navigation: push ignored, the controller is already shown");
        return;
    }
    // Keeps this controller alive until the call returns, whatever the delegate or the finishing
    // transition do to outside references.
    auto keep = shared_from_this();
    // Completes any running transition first, so its deferred finish runs against the stack it was
    // made for.
    finishTransition();
    ViewController* from = topViewController();
    addChild(controller);
    stack_.push_back(controller);
    if (auto d = delegate_.lock()) d->willShow(*this, *controller, animated);
    updateBar();
    notifyTabBar();
    transition(from, controller.get(), Direction::Push, animated, {});
}

std::shared_ptr<ViewController> NavigationController::pop(bool animated) {
    // With fewer than two controllers nothing is popped. Returns the removed top, or nullptr.
    if (stack_.size() < 2) return nullptr;
    auto removed = popTo(stack_[stack_.size() - 2].get(), animated);
    return removed.empty() ? nullptr : removed.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRoot(bool animated) {
    if (stack_.size() < 2) return {};
    return popTo(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popTo(ViewController* controller, bool animated) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == controller; });
    // If the controller is unknown or is already the top, nothing changes and the result is empty.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    auto keep = shared_from_this();
    finishTransition();
    // Removed controllers keep their parent until the transition finishes; they are passed along
    // as leaving.
    std::vector<std::shared_ptr<ViewController>> removed(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    if (auto d = delegate_.lock()) d->willShow(*this, *controller, animated);
    updateBar();
    notifyTabBar();
    // Moves from the old top straight to controller, so popping several controllers at once shows
    // one slide.
    transition(removed.back().get(), controller, Direction::Pop, animated, removed);
    return removed;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    auto keep = shared_from_this();
    finishTransition();
    std::vector<std::shared_ptr<ViewController>> next;
    for (auto& c : controllers) {
        // Drops nulls and duplicates, keeping the first occurrence: [A, B, A, C] becomes [A, B,
        // C].
        if (!c || std::find(next.begin(), next.end(), c) != next.end()) continue;
        if (c->parent() && c->parent() != this) {
            log::warning("navigation: a controller of another container was left out of the stack");
            continue;
        }
        next.push_back(c);
    }
    auto old = stack_;
    ViewController* oldTop = topViewController();
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (auto& c : old)
        if (std::find(next.begin(), next.end(), c) == next.end()) leaving.push_back(c);
    for (auto& c : next) addChild(c);
    stack_ = std::move(next);
    ViewController* newTop = topViewController();
    updateBar();
    notifyTabBar();
    // If the top is unchanged, no view moves, so controllers that left are detached at once.
    if (oldTop == newTop) {
        for (auto& c : leaving) c->removeFromParent();
        return;
    }
    // The move is a Pop when the new top was already in the old stack, else a Push: [A, B, C] to
    // [A, B] pops, and [A] to [A, D] pushes.
    bool wasThere = std::any_of(old.begin(), old.end(), [&](const auto& c) { return c.get() == newTop; });
    if (newTop)
        if (auto d = delegate_.lock()) d->willShow(*this, *newTop, animated);
    transition(oldTop, newTop, wasThere ? Direction::Pop : Direction::Push, animated, leaving);
}

// ---- transitions ------------------------------------------------------------------

bool NavigationController::isShowing() const { return isAppearingOrVisible(); }

void NavigationController::transition(ViewController* from, ViewController* to, Direction direction, bool animated,
                                      std::vector<std::shared_ptr<ViewController>> leaving) {
    View* container = viewIfLoaded();
    // With no loaded view or no new top, nothing slides. If showing, the old top gets its
    // disappearance calls and its view leaves the container; leaving controllers are detached.
    if (!container || !to) {
        if (from && isShowing()) {
            from->beginAppearanceTransition(false, false);
            from->endAppearanceTransition();
            if (from->viewIfLoaded() && from->viewIfLoaded()->superview() == container)
                from->viewIfLoaded()->removeFromSuperview();
        }
        for (auto& c : leaving) c->removeFromParent();
        return;
    }
    bool showing = isShowing();
    // Strong references keep both controllers and the old view alive until the deferred finish
    // runs, even if they leave the stack meanwhile.
    std::shared_ptr<ViewController> fromKeep = from ? from->shared_from_this() : nullptr;
    std::shared_ptr<ViewController> toKeep = to->shared_from_this();
    // The old view is used only when it actually sits in the container; otherwise there is nothing
    // to slide out.
    std::shared_ptr<View> fromView = from && from->viewIfLoaded() && from->viewIfLoaded()->superview() == container
                                         ? from->view()
                                         : nullptr;
    std::shared_ptr<View> toView = to->view();
    Rect toFrame = contentFrame(*to);
    const double width = container->bounds().width;

    bool alreadyIn = toView->superview() == container;
    if (!alreadyIn) {
        // On pop, the lower view goes under the outgoing view so that view slides out on top; on
        // push, the new view goes just below the bar.
        if (direction == Direction::Pop && fromView) container->insertSubviewBelow(toView, fromView.get());
        else container->insertSubviewBelow(toView, bar_.get());
    }
    // Appearance calls are made only while this controller is showing; the matching end calls
    // happen in the finish.
    if (showing) {
        if (from) from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }

    // Each transition gets a new id, so an older animation's completion sees a different id and
    // does not finish the newer transition.
    unsigned id = ++transitionId_;
    std::weak_ptr<NavigationController> weak = weakSelfAs<NavigationController>();
    pendingFinish_ = [weak, fromKeep, toKeep, fromView, leaving, showing, animated] {
        auto self = weak.lock();
        if (!self) return;
        View* container = self->viewIfLoaded();
        // Removes the old view unless its controller is the top again, and resets its frame to
        // undo the parallax offset.
        if (fromView && fromKeep.get() != self->topViewController() && fromView->superview() == container) {
            fromView->removeFromSuperview();
            fromView->setFrame(self->contentFrame(*fromKeep));
        }
        if (toKeep->viewIfLoaded()) toKeep->viewIfLoaded()->setFrame(self->contentFrame(*toKeep));
        if (showing) {
            if (fromKeep) fromKeep->endAppearanceTransition();
            toKeep->endAppearanceTransition();
        }
        // Controllers that were put back into the stack meanwhile stay children.
        for (auto& c : leaving)
            if (std::find(self->stack_.begin(), self->stack_.end(), c) == self->stack_.end()) c->removeFromParent();
        if (auto d = self->delegate_.lock()) d->didShow(*self, *toKeep, animated);
    };

    // Without animation, while not showing, or with no view to slide out, the new view is placed
    // and the finish runs at once.
    if (!(animated && showing && fromView)) {
        toView->setFrame(toFrame);
        finishTransition();
        return;
    }
    Rect fromFrame = fromView->frame();
    if (direction == Direction::Push) {
        // Push: the new view starts one width to the right and slides in while the old view moves
        // 30% left; width 320 leaves the old view at x -96.
        toView->setFrame(toFrame.offsetBy(width, 0));
        View::animate(kTransitionDuration, [&] {
            toView->setFrame(toFrame);
            fromView->setFrame({-width * kPushParallax, fromFrame.y, fromFrame.width, fromFrame.height});
        }, [weak, id](bool) {
            if (auto s = weak.lock(); s && s->transitionId_ == id) s->finishTransition();
        });
    } else {
        // A back swipe already placed the lower view; otherwise it starts
        // shifted to the left.
        if (!alreadyIn) toView->setFrame(toFrame.offsetBy(-width * kPushParallax, 0));
        View::animate(kTransitionDuration, [&] {
            toView->setFrame(toFrame);
            // Pop: the old view slides off to x = width while the lower view arrives from its
            // parallax offset.
            fromView->setFrame({width, fromFrame.y, fromFrame.width, fromFrame.height});
        }, [weak, id](bool) {
            if (auto s = weak.lock(); s && s->transitionId_ == id) s->finishTransition();
        });
    }
}

void NavigationController::finishTransition() {
    if (!pendingFinish_) return;
    auto finish = std::move(pendingFinish_);
    // Cleared before running, so a finish that starts another stack change does not run a second
    // time.
    pendingFinish_ = nullptr;
    finish();
}

void NavigationController::updateBar() {
    ViewController* top = topViewController();
    if (!top) {
        bar_->setItem(nullptr, std::nullopt);
        return;
    }
    std::optional<std::string> back;
    if (stack_.size() >= 2) {
        // The back title comes from the controller below: its backBarButtonItem's title if one is
        // set, else its own title.
        NavigationItem& previous = stack_[stack_.size() - 2]->navigationItem();
        back = previous.backBarButtonItem() ? previous.backBarButtonItem()->title() : previous.title();
    }
    bar_->setItem(top->sharedNavigationItem(), back);
}

void NavigationController::notifyTabBar() {
    if (auto* tabs = tabBarController()) tabs->updateTabBarVisibility();
}

void NavigationController::layoutContent() {
    View* container = viewIfLoaded();
    if (!container) return;
    bar_->setFrame({0, 0, container->bounds().width, NavigationBar::kHeight});
    bar_->setHidden(barHidden_);
    // Keeps the bar frontmost, so content views inserted later never cover it.
    if (container->subviews().empty() || container->subviews().back() != bar_) container->bringSubviewToFront(bar_.get());
    // Views that are moving keep their frames until the move ends.
    if (pendingFinish_ || backSwipe_->isTracking()) return;
    if (auto* top = topViewController())
        if (View* v = top->viewIfLoaded(); v && v->superview() == container) v->setFrame(contentFrame(*top));
}

} // namespace vk
