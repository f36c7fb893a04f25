#pragma once

// One finger for the control tests, delivered by the app's own touch
// dispatcher: hit testing from the topmost window, the gesture recognisers
// of the hit view and its ancestors first, scroll views above it claiming
// drags. A tree in no window is shown for the finger's life: its top-most
// view goes into a full-screen test window, key and visible, so points are
// that view's superview coordinates (for a root at the origin, its own).

#include <memory>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

namespace vk::test {

class Finger {
public:
    explicit Finger(View& root) : root_(root) {}
    ~Finger() {
        if (touching_ && dispatcher().isTouching()) dispatcher().reset();
        if (!window_) return;
        if (keepShown_) keptWindows().push_back(window_);
        else hide(*window_);
    }
    Finger(const Finger&) = delete;
    Finger& operator=(const Finger&) = delete;

    // Returns the view the finger landed on (nullptr: none).
    View* down(Point p) {
        show();
        touching_ = dispatcher().touchDown(p);
        View* hit = touching_ ? dispatcher().touchedView() : nullptr;
        return hit == window_.get() ? nullptr : hit;
    }

    void move(Point p) { dispatcher().touchMove(p); }

    void up(Point p) {
        dispatcher().touchUp(p);
        touching_ = false;
    }

    // The recognisers poll on the clock between events (long press): call
    // after advancing time with the finger down.
    void checkRecognized() { dispatcher().checkGestures(); }

    // The view the touch belongs to now (a scroll view after its claim).
    View* touchedView() const { return dispatcher().touchedView(); }

    // Leaves a tree this finger showed on screen after the finger goes, so
    // what its touches started (editing) goes on; UiTest hides it at the end.
    void keepShown() { keepShown_ = true; }

    // Takes the trees that fingers left on screen off again.
    static void hideKeptWindows() {
        auto windows = std::move(keptWindows());
        keptWindows().clear();
        for (auto& w : windows) hide(*w);
    }

private:
    static TouchDispatcher& dispatcher() { return Application::shared().touchDispatcher(); }

    static std::vector<std::shared_ptr<Window>>& keptWindows() {
        static std::vector<std::shared_ptr<Window>> windows;
        return windows;
    }

    static void hide(Window& window) {
        auto shown = window.subviews();
        for (auto& v : shown) v->removeFromSuperview();
        window.setHidden(true);
    }

    void show() {
        if (root_.window()) return;
        View* top = &root_;
        while (top->superview()) top = top->superview();
        if (!window_) window_ = View::make<Window>();
        window_->addSubview(top->shared_from_this());
        window_->makeKeyAndVisible();
    }

    View& root_;
    std::shared_ptr<Window> window_;
    bool touching_ = false;
    bool keepShown_ = false;
};

// A tree it shows stays on screen until the test ends.
inline View* tapAt(View& root, Point p) {
    Finger f(root);
    f.keepShown();
    View* hit = f.down(p);
    if (hit) f.up(p);
    return hit;
}

// The fresh environment, with no first responder and the keyboard manager
// back to its start.
class UiTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        Finger::hideKeptWindows();
        Responder::clearFirstResponder();
        KeyboardManager::shared().reset();
    }
    void TearDown() override {
        Finger::hideKeptWindows();
        Responder::clearFirstResponder();
        KeyboardManager::shared().reset();
        TestEnvironment::TearDown();
    }
};

} // namespace vk::test
