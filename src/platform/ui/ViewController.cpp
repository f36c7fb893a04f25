/*
 * Manages a controller's life around its view: the root view is made on first request, child
 * controllers form a containment tree, and appearance states move from will to did in matching
 * begin and end calls that pass down to the children. Modal presentation is hosted by the root of
 * the containment tree. present adds the new view to the window and, once the view is in place,
 * removes the host's view; dismissPresented unwinds the whole presented chain above a controller.
 * Every present or dismiss that touches a controller bumps its transition_ counter, and the
 * deferred finishing steps compare it so that a stale finish leaves the state alone.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace vk {

ViewController::ViewController() = default;

// Clears the back pointers others hold to this controller: the view's owner, each child's parent
// and the presented controller's presenter.
ViewController::~ViewController() {
    if (view_) view_->setOwningController(nullptr, nullptr);
    for (auto& c : children_) c->parent_ = nullptr;
    if (presented_) presented_->presenting_ = nullptr;
}

// ---- view -------------------------------------------------------------------

const std::shared_ptr<View>& ViewController::view() {
    // loading_ keeps a loadView that asks for view() from recursing; it gets the still empty
    // pointer. If loadView sets no view, a white screen-sized one is used, and viewDidLoad runs
    // only after the flag is cleared.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        if (!view_) {
            auto v = View::make<View>(Screen::main().bounds());
            v->setBackgroundColor(Color::whiteColor());
            setView(v);
        }
        loading_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // The old view stops forwarding responder events to this controller.
    if (view_) view_->setOwningController(nullptr, nullptr);
    view_ = std::move(view);
    if (view_) view_->setOwningController(this, this);
}

void ViewController::loadView() {
    auto v = View::make<View>(Screen::main().bounds());
    v->setBackgroundColor(Color::whiteColor());
    setView(v);
}

// ---- items --------------------------------------------------------------------

std::string ViewController::title() const { return navigationItem_ ? navigationItem_->title() : std::string(); }

// Creates the navigation item on demand. title() does not, and returns an empty string until then.
void ViewController::setTitle(std::string title) { navigationItem().setTitle(std::move(title)); }

NavigationItem& ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>();
    return *navigationItem_;
}

std::shared_ptr<NavigationItem> ViewController::sharedNavigationItem() {
    navigationItem();
    return navigationItem_;
}

TabBarItem& ViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>();
    return *tabBarItem_;
}

std::shared_ptr<TabBarItem> ViewController::sharedTabBarItem() {
    tabBarItem();
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    tabBarItem_ = std::move(item);
    // A tab bar parent rebuilds its items so that the new one shows.
    if (auto* tabs = dynamic_cast<TabBarController*>(parent_)) tabs->reloadTabBarItems();
    View::markNeedsDisplay();
}

// ---- containment ----------------------------------------------------------------

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    // Ignores null, itself and a current child. A child of another controller leaves its old
    // parent first.
    if (!child || child.get() == this || child->parent_ == this) return;
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    if (!parent_) return;
    // Held so that erasing the parent's owning pointer does not destroy this controller mid-call.
    auto keep = shared_from_this();
    std::erase_if(parent_->children_, [this](const auto& c) { return c.get() == this; });
    parent_ = nullptr;
}

NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* tab = dynamic_cast<TabBarController*>(p)) return tab;
    return nullptr;
}

std::vector<ViewController*> ViewController::childrenForAppearance() const {
    std::vector<ViewController*> out;
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

// ---- appearance -------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Keeps this controller alive through the callbacks, which may release it.
    auto keep = shared_from_this();
    if (appearing) {
        // A repeated begin in the same direction is ignored, so the view is not told twice. The
        // view is loaded before viewWillAppear.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        view();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (ViewController* c : childrenForAppearance()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    auto keep = shared_from_this();
    // Outside a begun transition this returns without touching the children. The animated flag
    // recorded at begin goes to the did callback.
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (ViewController* c : childrenForAppearance()) c->endAppearanceTransition();
}

// Starts at the containment root, climbs to the topmost presented controller, then descends only
// while there is exactly one child. A controller with several children or none is returned.
ViewController* ViewController::frontmostController() {
    ViewController* c = presentationContext();
    while (c->presented_) c = c->presented_.get();
    for (;;) {
        auto kids = c->childrenForAppearance();
        if (kids.size() != 1 || !kids.front()) return c;
        c = kids.front();
    }
}

Responder* ViewController::nextResponder() const {
    // While the view is in a superview, the chain goes through that superview; otherwise it goes
    // to the presenter, then to the parent.
    if (view_ && view_->superview()) return view_->superview();
    if (presenting_) return presenting_;
    return parent_;
}

// ---- presentation -------------------------------------------------------------------

ViewController* ViewController::presentationContext() {
    ViewController* c = this;
    while (c->parent_) c = c->parent_;
    return c;
}

ViewController* ViewController::presentedViewController() const {
    return const_cast<ViewController*>(this)->presentationContext()->presented_.get();
}

ViewController* ViewController::presentingViewController() const {
    return const_cast<ViewController*>(this)->presentationContext()->presenting_;
}

bool ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
    ViewController* host = presentationContext();
    // Refuses null, the host itself, a host already presenting, a controller with a parent or
    // presenter, and a host whose view is in no window. Each refusal returns false.
    if (!controller || controller.get() == host) return false;
    if (host->presented_) {
        log::warning("present ignored: the controller already presents another one");
        return false;
    }
    if (controller->parent_ || controller->presenting_) {
        log::warning("present ignored: the controller is already shown elsewhere");
        return false;
    }
    View* hostView = host->view_.get();
    Window* window = hostView ? hostView->window() : nullptr;
    if (!window) {
        log::warning("present ignored: the presenting controller is not in a window");
        return false;
    }

    host->presented_ = controller;
    controller->presenting_ = host;
    // Both counters move, so the finish below can tell whether a later present or dismiss touched
    // either side meanwhile.
    unsigned hostId = ++host->transition_;
    unsigned id = ++controller->transition_;

    const auto& shown = controller->view();
    Rect bounds = window->bounds();
    window->addSubview(shown);
    host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);

    // Ends the transitions only if both controllers are alive, still linked and untouched since.
    // The completion runs in every case.
    auto finish = [h = host->weakSelf(), c = controller->weakSelf(), hostId, id, completion = std::move(completion)] {
        auto hostNow = h.lock();
        auto shownNow = c.lock();
        if (hostNow && shownNow && hostNow->presented_ == shownNow && hostNow->transition_ == hostId &&
            shownNow->transition_ == id) {
            // The presented controller covers the window: the presenting one leaves it.
            if (hostNow->view_) hostNow->view_->removeFromSuperview();
            hostNow->endAppearanceTransition();
            shownNow->endAppearanceTransition();
        }
        if (completion) completion();
    };
    if (animated) {
        // Starts one window height below and slides up. Example: with window bounds {0, 0, 320,
        // 480}, the view starts at y 480 and ends at y 0.
        shown->setFrame(bounds.offsetBy(0, bounds.height));
        View::animate(kTransitionDuration, [&] { shown->setFrame(bounds); },
                      [finish = std::move(finish)](bool) { finish(); });
    } else {
        shown->setFrame(bounds);
        finish();
    }
    return true;
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    ViewController* host = presentationContext();
    // A presenting root dismisses what it presents. A presented root asks its presenter, which
    // removes it along with anything above it. With neither, only the completion runs.
    ViewController* presenter = host->presented_ ? host : host->presenting_;
    if (!presenter) {
        if (completion) completion();
        return;
    }
    presenter->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto keep = shared_from_this();
    std::vector<std::shared_ptr<ViewController>> chain;
    // The chain runs from the first presented controller to the topmost. Only the topmost view
    // animates out.
    for (auto c = presented_; c; c = c->presented_) chain.push_back(c);
    std::shared_ptr<View> topView = chain.back()->view_;
    Window* window = topView ? topView->window() : nullptr;

    // Unlinking and bumping every counter makes any pending present finish for these controllers
    // skip its steps.
    for (auto& c : chain) {
        c->presenting_ = nullptr;
        ++c->transition_;
    }
    for (auto& c : chain) c->presented_.reset();
    presented_.reset();
    unsigned id = ++transition_;

    // The presenter's view goes back in just below the topmost one, so it is uncovered as that
    // view slides away.
    if (window && view_) window->insertSubviewBelow(view_, topView.get());
    // Disappearance begins from the top of the chain down, then this controller appears.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);

    // The chain is captured by value, so its controllers live until the finish.
    auto finish = [self = weakSelf(), chain, id, completion = std::move(completion)] {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto& c = *it;
            // A controller presented again meanwhile keeps its view.
            if (!c->presenting_ && c->view_) c->view_->removeFromSuperview();
            if (!c->presenting_) c->endAppearanceTransition();
        }
        // This controller ends its appearance only if no later transition has bumped its counter.
        if (auto s = self.lock(); s && s->transition_ == id) s->endAppearanceTransition();
        if (completion) completion();
    };
    if (animated && window && topView) {
        Rect f = topView->frame();
        double h = window->bounds().height;
        // Slides the top view down until its top edge reaches the window's height, off the bottom.
        View::animate(kTransitionDuration, [&] { topView->setFrame({f.x, h, f.width, f.height}); },
                      [finish = std::move(finish)](bool) { finish(); });
    } else {
        finish();
    }
}

} // namespace vk

namespace vk {

Scope& ViewController::scope() {
    // Used in the constructor, the scope waits for its owner (and says so
    // when asked to guard meanwhile); the first use after make() binds it.
    if (!scope_) scope_ = std::make_unique<Scope>();
    if (!scopeBound_) {
        scope_->bindOwner(weak_from_this());
        scopeBound_ = !scope_->awaitsOwner();
    }
    return *scope_;
}

} // namespace vk
