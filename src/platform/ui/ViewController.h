#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Responder.h"

namespace vk {

class Scope;

class View;
class NavigationItem;
class TabBarItem;
class NavigationController;
class TabBarController;
enum class StatusBarStyle;

// One screen: it owns its root view, made on first use (loadView, then
// viewDidLoad, once), and hears when that view appears and disappears.
// Controllers are always held by shared_ptr (use make<T>()).
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    template <class T = ViewController, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }
    std::weak_ptr<ViewController> weakSelf() { return weak_from_this(); }
    // The work this screen starts and that ends with it: its requests,
    // timers and observers, and the blocks it hands out (see Scope). Made on
    // first use, bound to this object.
    Scope& scope();
    template <class T>
    std::weak_ptr<T> weakSelfAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }

    // The root view, loaded on first use.
    const std::shared_ptr<View>& view();
    View* viewIfLoaded() const { return view_.get(); }
    bool isViewLoaded() const { return view_ != nullptr; }
    // For loadView: the root view this controller manages.
    void setView(std::shared_ptr<View> view);

    // Makes the root view; the default is a white view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }

    // The title is the navigation item's title.
    std::string title() const;
    void setTitle(std::string title);
    NavigationItem& navigationItem();
    std::shared_ptr<NavigationItem> sharedNavigationItem();
    TabBarItem& tabBarItem();
    std::shared_ptr<TabBarItem> sharedTabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);

    // Hide the tab bar while this controller is pushed on a navigation stack.
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }

    // Which edges of the root view may reach under the bars. The bars are
    // opaque, so the view reaches under them only when
    // extendedLayoutIncludesOpaqueBars is set as well.
    enum Edge : unsigned { EdgeNone = 0, EdgeTop = 1, EdgeLeft = 2, EdgeBottom = 4, EdgeRight = 8, EdgeAll = 15 };
    unsigned edgesForExtendedLayout() const { return edges_; }
    void setEdgesForExtendedLayout(unsigned edges) { edges_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return includesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool includes) { includesOpaqueBars_ = includes; }
    // Whether the root view reaches under a bar at that edge.
    bool extendsUnderBar(Edge edge) const { return (edges_ & edge) && includesOpaqueBars_; }

    // The status bar style while this controller is on top; nullopt: the
    // application's style.
    virtual std::optional<StatusBarStyle> preferredStatusBarStyle() const { return std::nullopt; }

    // Modal presentation over the whole window, from the outermost container
    // of this controller. A present while that container already presents is
    // ignored (and logged); returns whether the presentation started. The
    // completion runs once the presented view is in place (at once when not
    // animated).
    bool present(std::shared_ptr<ViewController> controller, bool animated,
                 std::function<void()> completion = nullptr);
    // Dismisses what this controller (or its container) presents, with all
    // that is presented above it; when it presents nothing, dismisses the
    // presented controller it belongs to. The completion always runs once.
    void dismiss(bool animated, std::function<void()> completion = nullptr);
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;

    // Containment.
    ViewController* parent() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    void addChild(std::shared_ptr<ViewController> child);
    void removeFromParent();
    // The nearest enclosing navigation or tab bar controller.
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // Appearance: whether the view is on screen as far as the controller
    // tree knows (between viewDidAppear and viewWillDisappear).
    bool isVisible() const { return appearance_ == Appearance::Appeared; }
    // Drive viewWill/DidAppear and viewWill/DidDisappear; repeated calls in
    // the same direction do nothing. Containers forward them to the
    // children that show.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // The controller that shows at the front: following presentations and
    // the shown child of containers (shake goes here without a first responder).
    ViewController* frontmostController();

    // The root view's superview; the presenting controller for a presented
    // one without a superview.
    Responder* nextResponder() const override;

    // The presentation slide's length (navigation pushes use the same).
    static constexpr double kTransitionDuration = 0.3;

protected:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // The children that appear and disappear with this controller.
    virtual std::vector<ViewController*> childrenForAppearance() const;
    // Between viewWillAppear and viewWillDisappear.
    bool isAppearingOrVisible() const {
        return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared;
    }

private:
    ViewController* presentationContext();
    void dismissPresented(bool animated, std::function<void()> completion);

    std::shared_ptr<View> view_;
    bool loading_ = false;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    bool hidesBottomBar_ = false;
    unsigned edges_ = EdgeAll;
    bool includesOpaqueBars_ = false;

    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    unsigned transition_ = 0;

    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    std::unique_ptr<Scope> scope_;
    bool scopeBound_ = false;
};

} // namespace vk
