#pragma once

namespace vk {

class ViewController;
class Window;

// The app's own window, asked for in one place: the key window when it is
// an ordinary (normal-level) window, else the front-most visible ordinary
// window. While an alert shows, its window is key and is passed over.
// Main thread.
struct AppWindow {
    // nullptr when no ordinary window is on the screen.
    static Window* window();
    // The app window's root controller; nullptr when there is no app window
    // or it has no root yet.
    static ViewController* rootController();
};

} // namespace vk
