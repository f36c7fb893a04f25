#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vk {

// What an outside app (payment, sharing, SMS) shows while a request of ours
// waits in it: the app's name, a title, what our app handed it (label and
// value lines) and one button per outcome, the first the main one.
struct OutsideAppRequest {
    struct Choice {
        std::string title;
        std::function<void()> choose;
    };
    std::string app;
    std::string title;
    std::vector<std::pair<std::string, std::string>> details;
    std::vector<Choice> choices;
};

// Where the stand-ins of the outside apps take the screen. The window layer
// installs the presenter (a sheet above the app); without one nothing shows
// and a request waits for the outcome a test or a key chooses. Main thread.
class OutsideAppScreen {
public:
    // Shows a request; returns what takes it off the screen again.
    using Close = std::function<void()>;
    using Presenter = std::function<Close(OutsideAppRequest request)>;
    static void setPresenter(Presenter presenter);
    static bool hasPresenter();
    // Shows the request through the presenter; the returned function closes
    // it (empty when nothing showed).
    static Close show(OutsideAppRequest request);
};

} // namespace vk
