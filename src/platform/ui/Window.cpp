/*
 * Keeps the root controller's view as the window's bottom subview, sized to its bounds, and turns
 * the window's own showing and hiding into that controller's appearance callbacks. Level, key and
 * visibility changes are reported to Application, which keeps the window list and the key window.
 * Showing puts the window on the list before the root hears it appear. Hiding lets the root hear
 * it disappear before the window leaves the list.
 */
#include "platform/ui/Window.h"

#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace vk {

Window::Window() : Window(Screen::main().bounds()) {}

// View::setHidden is called directly, so a new window neither notifies Application nor drives
// appearance callbacks.
Window::Window(const Rect& frame) : View(frame) { View::setHidden(true); }

Window::~Window() = default;

void Window::setLevel(Level level) {
    if (level == level_) return;
    level_ = level;
    // Only a shown window is on the application's list, so only then must its place there be
    // updated.
    if (isVisible()) Application::shared().windowLevelChanged(this);
    markNeedsDisplay();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    auto old = root_;
    if (old) {
        // The old controller hears a disappearance only if the window is showing, and its view is
        // taken out only while it is still this window's subview.
        if (isVisible()) old->beginAppearanceTransition(false, false);
        if (old->viewIfLoaded() && old->viewIfLoaded()->superview() == this) old->viewIfLoaded()->removeFromSuperview();
        if (isVisible()) old->endAppearanceTransition();
    }
    root_ = std::move(controller);
    if (!root_) return;
    // view() loads the root view on first use, so loadView and viewDidLoad may run here.
    const auto& v = root_->view();
    v->setFrame(bounds());
    insertSubview(v, 0);  // views laid over the window (overlays) stay above it
    if (isVisible()) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKey();
}

void Window::makeKey() {
    if (!isVisible()) {
        log::warning("window: a hidden window cannot become key");
        return;
    }
    Application::shared().windowMadeKey(this);
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

void Window::resignKey() { Application::shared().windowResignedKey(this); }

void Window::setHidden(bool hidden) {
    if (hidden == isHidden()) return;
    // A strong reference for the rest of this call: hiding takes the window off the application's
    // list, which may be its last owner.
    auto keep = std::static_pointer_cast<Window>(shared_from_this());
    View::setHidden(hidden);
    if (!hidden) {
        Application::shared().windowDidShow(keep);
        if (root_) {
            root_->beginAppearanceTransition(true, false);
            root_->endAppearanceTransition();
        }
    } else {
        if (root_) {
            root_->beginAppearanceTransition(false, false);
            root_->endAppearanceTransition();
        }
        Application::shared().windowDidHide(this);
    }
}

void Window::layoutSubviews() {
    if (!root_) return;
    View* v = root_->viewIfLoaded();
    // The root view is resized only while it is still this window's subview.
    if (v && v->superview() == this) v->setFrame(bounds());
}

} // namespace vk
