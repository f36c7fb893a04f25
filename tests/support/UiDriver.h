#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Geometry.h"
#include "support/TestEnvironment.h"

namespace vk {
class Image;
class View;
} // namespace vk

namespace vk::test {

// Drives the app's screen as a person would: finds what is shown by its
// text and touches it through the window's touch dispatch (hit testing,
// gesture recognisers, scroll views). Points are screen points.
class UiDriver {
public:
    // The view whose displayedText() is the text (or contains it), among the
    // views a person sees: in a shown window, not hidden or transparent
    // (nor any ancestor), at least partly on screen and inside clipping
    // ancestors, and not covered at its centre by an opaque view in front
    // (a view with a background of alpha >= 0.9). Searched from the top
    // window down, front-most first; an outer view before the views inside
    // it. nullptr when none.
    View* find(const std::string& text, bool contains = false) const;
    std::vector<View*> findAll(const std::string& text, bool contains = false) const;
    bool isVisible(const View& view) const;
    // The part of the view a person can see, in screen points (empty when none).
    Rect visibleRect(const View& view) const;

    // A finger down and up at the centre of what is visible of the view.
    // Fails (false, nothing touched) when the view is not visible or when
    // the touch there would land on some other view (a covered control).
    bool tap(View* view);
    bool tap(const std::string& text);
    // A finger down and up at a screen point; false when no view takes it.
    bool tapAt(Point point);
    bool longPress(View* view, double seconds = 1.0);
    // A finger down at a screen point and held there: the pressed look
    // shows until lift(). false when no view takes it.
    bool pressAt(Point point);
    // Lifts the finger pressAt() put down, where it went down.
    void lift();
    // A finger down at `from`, moved in `steps` even steps over `seconds`
    // on the clock, lifted at `to`.
    bool drag(Point from, Point to, int steps = 10, double seconds = 0.3);
    // A quick leftward swipe across the view (swipe to delete).
    bool swipeLeft(View* view);

    // Typed text and Backspace for the first responder; false when no text
    // input is first responder.
    bool type(const std::string& text);
    bool backspace(int count = 1);
    void shake();
    void leaveAndReturn();

    // Time on the manual clock, firing what comes due.
    void advance(double seconds);
    bool runUntil(const std::function<bool()>& done, double limit = 10.0);

    // What the screen shows now.
    std::shared_ptr<Image> screenImage() const;
    // Writes it as <gallery>/<name>.png; returns the path ("" on failure).
    std::string snapshot(const std::string& name) const;
    // $VELKOR_GALLERY, else the build's gallery folder.
    static std::filesystem::path galleryDir();

private:
    bool reachable(View* view, Point& at) const;

    Point pressed_;
};

// A UI test: the fresh world of TestEnvironment plus a fresh application
// (no windows, default screen and bar appearance) and a driver.
class UiTest : public TestEnvironment {
protected:
    void SetUp() override;
    void TearDown() override;

    UiDriver ui;
};

} // namespace vk::test
