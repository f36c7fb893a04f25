#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace vk {

class ViewController;

// A top-level view on the screen. Windows start hidden; showing one puts it
// on the application's window list (ordered by level, then by the order
// shown), which keeps it alive until it hides again. Touches and typed text
// go to the key window first.
class Window : public View {
public:
    using Level = double;
    static constexpr Level LevelNormal = 0;
    static constexpr Level LevelStatusBar = 1000;
    static constexpr Level LevelAlert = 2000;

    // A window filling the main screen.
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    bool isWindow() const override { return true; }
    Window* window() const override { return const_cast<Window*>(this); }

    Level level() const { return level_; }
    void setLevel(Level level);

    // The controller whose view fills the window. The window owns it.
    ViewController* rootViewController() const { return root_.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Shows the window and makes it the key window.
    void makeKeyAndVisible();
    // Makes a visible window the key window (a hidden one is ignored).
    void makeKey();
    bool isKeyWindow() const;
    // Gives up key status: the window made key before it becomes key again.
    void resignKey();
    bool isVisible() const { return !isHidden(); }
    void setHidden(bool hidden) override;

    // Hooks when key status comes and goes.
    virtual void didBecomeKey() {}
    virtual void didResignKey() {}

    void layoutSubviews() override;

private:
    Level level_ = LevelNormal;
    std::shared_ptr<ViewController> root_;
};

} // namespace vk
