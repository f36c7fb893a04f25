/*
 * Runs a row of child controllers behind a TabBar and shows only the selected child's view, in a
 * container that fills the screen. The bar reports taps to tapped(), which asks the delegate and
 * then calls select(). select() and setViewControllers() swap the child views and send appearance
 * begin/end calls in a fixed order. Both finish with updateTabBarVisibility(), which hides the bar
 * for a NavigationController whose hidesBottomBar() is true. layoutContent(), reached from the
 * container's layout, gives the bar the bottom 49 points and the child contentFrame().
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace vk {

// The tab bar controller's root view: lays out the bar and the selected view.
class TabBarContainerView : public View {
public:
    using View::View;
    // Layout goes back to the owning controller, and does nothing if that controller is not a
    // TabBarController.
    void layoutSubviews() override {
        if (auto* tabs = dynamic_cast<TabBarController*>(owningController())) tabs->layoutContent();
    }
};

TabBarController::TabBarController() : bar_(View::make<TabBar>()) {}

// The bar can outlive this controller, so its handler is cleared here.
TabBarController::~TabBarController() { bar_->setTapHandler(nullptr); }

void TabBarController::loadView() {
    // The container starts at the screen's size until its own superview resizes it.
    auto container = View::make<TabBarContainerView>(Screen::main().bounds());
    setView(container);
    container->addSubview(bar_);
    // The handler holds only a weak reference, because the bar belongs to this controller; a
    // strong one would keep the controller alive through its own bar.
    bar_->setTapHandler([w = weakSelfAs<TabBarController>()](size_t index) {
        if (auto tabs = w.lock()) tabs->tapped(index);
    });
    // Inserting the selected view below the bar keeps the bar drawn on top of the content.
    if (auto* shown = selectedViewController()) container->insertSubviewBelow(shown->view(), bar_.get());
    updateTabBarVisibility();
}

// Only the selected child takes part in appearance calls; the other tabs count as not shown.
std::vector<ViewController*> TabBarController::childrenForAppearance() const {
    if (auto* shown = selectedViewController()) return {shown};
    return {};
}

ViewController* TabBarController::selectedViewController() const {
    // Gives null when there are no tabs, because selected_ then stays 0.
    return selected_ < tabs_.size() ? tabs_[selected_].get() : nullptr;
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    // The controller itself and the old selection are kept alive, since removeFromParent below may
    // drop their last owners.
    auto keep = shared_from_this();
    ViewController* old = selectedViewController();
    std::shared_ptr<ViewController> oldKeep = old ? old->shared_from_this() : nullptr;
    bool showing = isAppearingOrVisible();
    // Null entries are dropped, so indices in tabs_ can differ from those passed in.
    std::vector<std::shared_ptr<ViewController>> next;
    for (auto& c : controllers)
        if (c) next.push_back(std::move(c));

    // Children that are not in the new list leave; all of the new list is then added as children.
    for (auto& c : tabs_)
        if (std::find(next.begin(), next.end(), c) == next.end()) c->removeFromParent();
    for (auto& c : next) addChild(c);
    tabs_ = std::move(next);
    // The selection follows the old controller to its new place, else it falls back to 0: if the
    // old one was at 2 and is now first, index becomes 0.
    size_t index = 0;
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].get() == old) index = i;
    selected_ = index;

    reloadTabBarItems();
    bar_->setSelectedIndex(selected_);

    ViewController* now = selectedViewController();
    // Old begins to disappear, the views are swapped, new begins to appear, and then both
    // transitions end.
    if (now != old) {
        if (showing && old) old->beginAppearanceTransition(false, false);
        if (old && old->viewIfLoaded() && old->viewIfLoaded()->superview() == viewIfLoaded())
            old->viewIfLoaded()->removeFromSuperview();
        if (View* container = viewIfLoaded(); container && now)
            container->insertSubviewBelow(now->view(), bar_.get());
        if (showing && now) now->beginAppearanceTransition(true, false);
        if (showing && old) old->endAppearanceTransition();
        if (showing && now) now->endAppearanceTransition();
    }
    updateTabBarVisibility();
}

void TabBarController::reloadTabBarItems() {
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& c : tabs_) items.push_back(c->sharedTabBarItem());
    bar_->setItems(std::move(items));
    bar_->setSelectedIndex(selected_);
}

void TabBarController::setSelectedIndex(size_t index) {
    // Out-of-range or unchanged indices are ignored.
    if (index >= tabs_.size() || index == selected_) return;
    select(index);
}

// Both transitions begin before the view swap and end only after the bar's visibility and layout
// are updated.
void TabBarController::select(size_t index) {
    auto keep = shared_from_this();
    ViewController* old = selectedViewController();
    ViewController* now = tabs_[index].get();
    bool showing = isAppearingOrVisible();
    if (showing && old) old->beginAppearanceTransition(false, false);
    if (showing) now->beginAppearanceTransition(true, false);
    selected_ = index;
    bar_->setSelectedIndex(index);
    if (View* container = viewIfLoaded()) {
        if (old && old->viewIfLoaded() && old->viewIfLoaded()->superview() == container)
            old->viewIfLoaded()->removeFromSuperview();
        container->insertSubviewBelow(now->view(), bar_.get());
    }
    updateTabBarVisibility();
    if (showing && old) old->endAppearanceTransition();
    if (showing) now->endAppearanceTransition();
}

// The delegate can veto a tap, and it hears didSelect even when the tapped tab was already
// selected.
void TabBarController::tapped(size_t index) {
    if (index >= tabs_.size()) return;
    auto keep = shared_from_this();
    std::shared_ptr<ViewController> target = tabs_[index];
    auto delegate = delegate_.lock();
    if (delegate && !delegate->shouldSelect(*this, *target)) return;
    if (index != selected_) select(index);
    if (delegate) delegate->didSelect(*this, *target);
}

// Only a selected NavigationController can hide the bar.
bool TabBarController::isTabBarHidden() const {
    auto* nav = dynamic_cast<NavigationController*>(selectedViewController());
    return nav && nav->hidesBottomBar();
}

void TabBarController::updateTabBarVisibility() {
    bar_->setHidden(isTabBarHidden());
    if (View* v = viewIfLoaded()) {
        layoutContent();
        v->setNeedsLayout();
    }
}

Rect TabBarController::contentFrame() const {
    Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : Screen::main().bounds();
    // With a 667-point-high container and a visible bar, the content is 667 - 49 = 618 high.
    double bottom = isTabBarHidden() ? 0 : TabBar::kHeight;
    return {0, 0, b.width, b.height - bottom};
}

void TabBarController::layoutContent() {
    View* container = viewIfLoaded();
    if (!container) return;
    Rect b = container->bounds();
    // The bar gets its frame even while it is hidden, so it is already in place when it shows
    // again.
    bar_->setFrame({0, b.height - TabBar::kHeight, b.width, TabBar::kHeight});
    // The selected view is resized only while it sits in this container.
    if (auto* shown = selectedViewController())
        if (View* v = shown->viewIfLoaded(); v && v->superview() == container) v->setFrame(contentFrame());
}

} // namespace vk
