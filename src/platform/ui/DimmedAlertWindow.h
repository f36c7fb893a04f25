#pragma once

#include <memory>

namespace vk {

class View;
class Window;

// The window an alert or a sheet stands in: above the app's windows, the
// app dimmed behind it, key while it shows. The window belongs to the
// application's window list while visible; this handle knows it weakly, so
// hiding it lets it go.
class DimmedAlertWindow {
public:
    // Puts `content` full-size into a new dimmed alert-level window and makes
    // that window key and visible.
    void show(View& content);
    bool isVisible() const;
    // Takes `content` out and hides the window; the app's window is key
    // again. Nothing when nothing shows.
    void close(View& content);

private:
    std::weak_ptr<Window> window_;  // the application holds it while it shows
};

} // namespace vk
