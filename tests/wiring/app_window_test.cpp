/*
 * Checks how AppWindow picks the application's main window among several on screen. Each case
 * creates windows in order with a level, a hidden flag and an optional root controller, makes one
 * of them key last, and compares AppWindow::window() and rootController() with the expected pick.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"
#include "wiring/AppWindow.h"

namespace vk::test {
namespace {

class AppWindowTest : public UiTest {};

// Windows are made in order (each later one in front) and the named one made
// key; the app window is the key one when ordinary, else the front-most
// visible ordinary one.
TEST_F(AppWindowTest, TheKeyOrdinaryWindowElseTheFrontMostVisibleOrdinaryOne) {
    struct Spec {
        Window::Level level;
        bool hidden;
        bool hasRoot;
    };
    struct Case {
        const char* name;
        std::vector<Spec> windows;
        int key;       // index made key last
        int expected;  // index of the app window, -1 none
    };
    const Window::Level normal = Window::LevelNormal, alert = Window::LevelAlert;
    // In "alert key, two ordinary", windows 0 and 1 are ordinary and the key window 2 is an alert,
    // so the pick falls back to the front-most visible ordinary window, index 1; hiding index 1 in
    // the next case moves the pick to 0.
    const Case cases[] = {
        {"one ordinary window", {{normal, false, true}}, 0, 0},
        {"an alert is key", {{normal, false, true}, {alert, false, false}}, 1, 0},
        {"the key ordinary window behind another", {{normal, false, true}, {normal, false, true}}, 0, 0},
        {"alert key, two ordinary: the front one", {{normal, false, true}, {normal, false, true}, {alert, false, false}},
         2, 1},
        {"alert key, the front ordinary one hidden",
         {{normal, false, true}, {normal, true, true}, {alert, false, false}}, 2, 0},
        {"only an alert", {{alert, false, false}}, 0, -1},
        {"the key ordinary window without a root", {{normal, false, false}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<Window>> windows;
        for (const auto& spec : c.windows) {
            auto window = View::make<Window>();
            window->setLevel(spec.level);
            if (spec.hasRoot) window->setRootViewController(ViewController::make());
            // Each makeKeyAndVisible puts the new window in front of the earlier ones, which is
            // what "front-most" means in the cases.
            window->makeKeyAndVisible();
            windows.push_back(window);
        }
        // Hidden flags are applied only after all windows exist, because makeKeyAndVisible shows
        // each window as it is made.
        for (size_t i = 0; i < windows.size(); ++i) windows[i]->setHidden(c.windows[i].hidden);
        windows[size_t(c.key)]->makeKey();

        Window* expected = c.expected < 0 ? nullptr : windows[size_t(c.expected)].get();
        EXPECT_EQ(AppWindow::window(), expected);
        EXPECT_EQ(AppWindow::rootController(), expected ? expected->rootViewController() : nullptr);
        // Hides every window of this case so none of them takes part in the pick for the next
        // case.
        for (auto& window : windows) window->setHidden(true);
    }
}

} // namespace
} // namespace vk::test
