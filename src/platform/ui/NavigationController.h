#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace vk {

class NavigationBar;
class NavigationController;
class BackSwipeGesture;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    // Before a controller becomes the top one (push, pop, new stack).
    virtual void willShow(NavigationController& navigation, ViewController& controller, bool animated) {
        (void)navigation, (void)controller, (void)animated;
    }
    // After it is the top one and its transition ended.
    virtual void didShow(NavigationController& navigation, ViewController& controller, bool animated) {
        (void)navigation, (void)controller, (void)animated;
    }
};

// A stack of controllers under a navigation bar. A push slides the new
// controller in from the right and a pop slides it out, 0.3 s on the clock.
// With two or more controllers the bar shows a back item that pops. A
// finger dragging rightwards anywhere on the screen pops too.
class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    virtual void push(std::shared_ptr<ViewController> controller, bool animated);
    // Pops the top controller (none when only the root is left).
    virtual std::shared_ptr<ViewController> pop(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRoot(bool animated);
    std::vector<std::shared_ptr<ViewController>> popTo(ViewController* controller, bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }

    NavigationBar& navigationBar() { return *bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Whether the tab bar hides for the stack as it is: a controller above
    // the root asks for it with hidesBottomBarWhenPushed.
    bool hidesBottomBar() const;
    // Whether a push or pop is still moving.
    bool isTransitioning() const { return static_cast<bool>(pendingFinish_); }
    BackSwipeGesture& backSwipeGesture() { return *backSwipe_; }

    // The frame a controller's view gets inside this controller's view.
    Rect contentFrame(const ViewController& controller) const;

    void loadView() override;

protected:
    std::vector<ViewController*> childrenForAppearance() const override;

private:
    friend class NavigationContainerView;
    friend class BackSwipeGesture;
    enum class Direction { Push, Pop };
    void transition(ViewController* from, ViewController* to, Direction direction, bool animated,
                    std::vector<std::shared_ptr<ViewController>> leaving);
    void finishTransition();
    void updateBar();
    void layoutContent();
    void notifyTabBar();
    bool isShowing() const;

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<BackSwipeGesture> backSwipe_;
    bool barHidden_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::function<void()> pendingFinish_;
    unsigned transitionId_ = 0;
};

} // namespace vk
