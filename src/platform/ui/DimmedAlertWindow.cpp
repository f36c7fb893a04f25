/*
 * Shows a view full-size in a new alert-level window dimmed with 40% black, and later takes it out
 * and hides that window.
 */
#include "platform/ui/DimmedAlertWindow.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace vk {

void DimmedAlertWindow::show(View& content) {
    auto window = View::make<Window>();
    window->setLevel(Window::LevelAlert);
    window->setBackgroundColor(Color::black().withAlpha(0.4f));
    content.setFrame(window->bounds());
    window->addSubview(content.shared_from_this());
    window_ = window;
    window->makeKeyAndVisible();
}

bool DimmedAlertWindow::isVisible() const {
    auto window = window_.lock();
    return window && window->isVisible();
}

void DimmedAlertWindow::close(View& content) {
    // Held so the content survives removeFromSuperview even if the window held its last reference.
    auto keep = content.shared_from_this();
    auto window = window_.lock();
    window_.reset();
    content.removeFromSuperview();
    if (window) window->setHidden(true);
}

} // namespace vk
