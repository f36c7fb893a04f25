#pragma once
// A screen of the app in a window of the phone's size, drawn into a picture
// of its pixels, for the benchmarks that time what the user waits for.

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace vk::bench {

struct PhoneWindow {
    std::shared_ptr<Window> window = View::make<Window>(Rect{0, 0, 320, 568});
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(buffer);

    explicit PhoneWindow(std::shared_ptr<ViewController> screen) {
        window->setRootViewController(std::move(screen));
        window->makeKeyAndVisible();
    }
    ~PhoneWindow() {
        // Out of the app's windows, so the screen goes with the phone.
        window->setHidden(true);
        cairo_destroy(cr);
        cairo_surface_destroy(buffer);
    }
    PhoneWindow(const PhoneWindow&) = delete;
    PhoneWindow& operator=(const PhoneWindow&) = delete;

    void render() {
        std::vector<View*> windows{window.get()};
        window->layoutIfNeeded();
        Renderer::renderInto(cr, windows, 2);
        cairo_surface_flush(buffer);
    }
};

} // namespace vk::bench
