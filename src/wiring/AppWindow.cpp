/*
 * Picks the app's ordinary window from the shared application and reads its root controller.
 */
#include "wiring/AppWindow.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace vk {

Window* AppWindow::window() {
    auto& app = Application::shared();
    if (Window* key = app.keyWindow(); key && key->level() == Window::LevelNormal) return key;
    const auto& windows = app.windows();
    // Walks the window list from its end, taking later windows as further front, and passes over
    // hidden windows and those of other levels.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->level() == Window::LevelNormal && (*it)->isVisible()) return it->get();
    }
    return nullptr;
}

ViewController* AppWindow::rootController() {
    Window* window = AppWindow::window();
    return window ? window->rootViewController() : nullptr;
}

} // namespace vk
