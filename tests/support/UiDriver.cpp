/*
 * Implements the driver's idea of what a person can see and its touch gestures. Visibility starts
 * from the app's window stack: shown windows are laid out, the view must sit in one of them with
 * no hidden or near-transparent ancestor, its screen rect is trimmed by the screen and clipping
 * ancestors, and its centre must not lie under an opaque view painted later. find and findAll
 * search the windows from the top with that test. Gestures send touch down, move and up through
 * the application's touch dispatcher and then advance the main run loop so the work they cause
 * runs. UiTest adds a reset device, application, keyboard and outside-app sheet on top of
 * TestEnvironment and removes them in reverse order.
 */
#include "support/UiDriver.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/RunLoop.h"
#include "platform/device/Device.h"
#include "platform/render/Image.h"
#include "platform/shell/ScreenCapture.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/OutsideAppSheet.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace vk::test {

namespace {

// A covering view blocks only when both its combined alpha and its background's alpha reach this;
// a half-transparent overlay lets the view count as visible.
constexpr double kOpaque = 0.9;

TouchDispatcher& touches() { return Application::shared().touchDispatcher(); }

// The windows on screen from the bottom, laid out as for the next frame.
std::vector<Window*> shownWindows() {
    std::vector<Window*> out;
    for (Window* w : Application::shared().windowStack())
        if (!w->isHidden()) {
            // Laid out here so frames read afterwards match what the next frame would draw.
            w->layoutIfNeeded();
            out.push_back(w);
        }
    return out;
}

Window* rootWindow(const View& view) {
    const View* v = &view;
    while (v->superview()) v = v->superview();
    return v->isWindow() ? const_cast<Window*>(static_cast<const Window*>(v)) : nullptr;
}

bool inShownWindow(const View& view) {
    Window* w = rootWindow(view);
    if (!w) return false;
    auto windows = shownWindows();
    return std::find(windows.begin(), windows.end(), w) != windows.end();
}

// Not hidden or transparent, nor any ancestor; the combined alpha.
bool shown(const View& view, double* alpha = nullptr) {
    double a = 1;
    for (const View* v = &view; v; v = v->superview()) {
        // An alpha under 0.01 counts as invisible, the same cut used by collect and search.
        if (v->isHidden() || v->alpha() < 0.01) return false;
        a *= v->alpha();
    }
    if (alpha) *alpha = a;
    return true;
}

Rect screenRect(const View& view) {
    // The bounds are converted into the root's coordinates and then shifted by the root window's
    // frame origin, giving screen points.
    Rect r = view.convertRect(view.bounds(), nullptr);
    if (Window* w = rootWindow(view)) r = r.offsetBy(w->frame().x, w->frame().y);
    return r;
}

Rect clippedRect(const View& view) {
    Rect r = screenRect(view).intersection(Screen::main().bounds());
    // Only ancestors that clip, and windows, trim the rect; e.g. a 100-point-wide cell scrolled
    // half out of a clipping view keeps its inside 50 points. The loop stops once the rect is
    // empty.
    for (const View* a = view.superview(); a && !r.isEmpty(); a = a->superview())
        if (a->clipsToBounds() || a->isWindow()) r = r.intersection(screenRect(*a));
    return r;
}

struct Painted {
    const View* view;
    size_t subtreeEnd;  // index past its last descendant
};

void collect(const View& v, std::vector<Painted>& out) {
    if (v.isHidden() || v.alpha() < 0.01) return;
    // Pre-order: a view's entry comes before its subviews', and subtreeEnd is set after they are
    // added, so entries between index+1 and subtreeEnd are its descendants and every later entry
    // is painted after it. E.g. window W with subviews A (holding a) then B gives [W, A, a, B],
    // with A's subtreeEnd 3, so only B can cover A.
    size_t index = out.size();
    out.push_back({&v, 0});
    for (auto& child : v.subviews()) collect(*child, out);
    out[index].subtreeEnd = out.size();
}

// Depth first, front-most first, a view before its subviews.
void search(View& v, const std::function<bool(View&)>& visit) {
    if (v.isHidden() || v.alpha() < 0.01) return;
    // A visitor returning false skips this view's subviews; the last subview is front-most, hence
    // the reverse walk.
    if (!visit(v)) return;
    const auto& subs = v.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) search(**it, visit);
}

} // namespace

Rect UiDriver::visibleRect(const View& view) const {
    if (!inShownWindow(view) || !shown(view)) return {};
    return clippedRect(view);
}

bool UiDriver::isVisible(const View& view) const {
    Rect r = visibleRect(view);
    if (r.isEmpty()) return false;
    Point c = r.center();
    std::vector<Painted> painted;
    // Windows come bottom first, so later windows' views land later in the list, in front.
    for (Window* w : shownWindows()) collect(*w, painted);
    auto self = std::find_if(painted.begin(), painted.end(), [&](const Painted& p) { return p.view == &view; });
    if (self == painted.end()) return false;
    // Only views after this view's subtree are tested: its own descendants never hide it, and a
    // cover must overlap the centre point itself, so a partial overlap elsewhere leaves the view
    // visible.
    for (size_t j = self->subtreeEnd; j < painted.size(); ++j) {
        const View& cover = *painted[j].view;
        double alpha = 1;
        if (!shown(cover, &alpha) || alpha < kOpaque || cover.backgroundColor().alpha < kOpaque) continue;
        if (clippedRect(cover).contains(c)) return false;
    }
    return true;
}

std::vector<View*> UiDriver::findAll(const std::string& text, bool contains) const {
    std::vector<View*> found;
    auto windows = shownWindows();
    // Windows from the top; the visitor always returns true, so every shown view is searched and
    // matches keep search order.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        search(**it, [&](View& v) {
            std::string shown = v.displayedText();
            // In contains mode an empty text matches nothing; in exact mode a view showing no text
            // never matches.
            bool match = contains ? (!text.empty() && shown.find(text) != std::string::npos)
                                  : (!shown.empty() && shown == text);
            if (match && isVisible(v)) found.push_back(&v);
            return true;
        });
    }
    return found;
}

View* UiDriver::find(const std::string& text, bool contains) const {
    auto all = findAll(text, contains);
    // The first match is in the top-most window and, within it, the front-most outer view.
    return all.empty() ? nullptr : all.front();
}

// Where a finger would touch the view, and whether it would reach it: the
// hit view there is the view, inside it, or an ancestor the touch passes
// through to (the view itself takes no touches).
bool UiDriver::reachable(View* view, Point& at) const {
    if (!view) return false;
    Rect r = visibleRect(*view);
    if (r.isEmpty()) return false;
    at = r.center();
    View* hit = touches().hitTest(at);
    // An ancestor is accepted because a view that takes no touches passes them up to it.
    return hit && (hit == view || hit->isDescendantOf(view) || view->isDescendantOf(hit));
}

bool UiDriver::tap(View* view) {
    Point at;
    if (!reachable(view, at)) return false;
    return tapAt(at);
}

bool UiDriver::tap(const std::string& text) { return tap(find(text)); }

bool UiDriver::tapAt(Point point) {
    // touchUp is sent only when touchDown was taken; advance(0) runs what is due without moving
    // the clock.
    if (!touches().touchDown(point)) return false;
    touches().touchUp(point);
    advance(0);
    return true;
}

bool UiDriver::pressAt(Point point) {
    if (!touches().touchDown(point)) return false;
    // Kept so lift() ends the touch at the same point.
    pressed_ = point;
    advance(0);
    return true;
}

void UiDriver::lift() {
    // With no finger down, lift does nothing.
    if (!touches().isTouching()) return;
    touches().touchUp(pressed_);
    advance(0);
}

bool UiDriver::longPress(View* view, double seconds) {
    Point at;
    if (!reachable(view, at) || !touches().touchDown(at)) return false;
    // The clock moves by the hold time while the finger is down, and checkGestures lets
    // recognisers see that elapsed time before the finger lifts.
    advance(seconds);
    touches().checkGestures();
    touches().touchUp(at);
    advance(0);
    return true;
}

bool UiDriver::drag(Point from, Point to, int steps, double seconds) {
    // At least one step, so the division below never divides by zero. E.g. steps 10 over 0.3 s
    // advances 0.03 s per step and moves a tenth of the way each time, the last move landing
    // exactly on `to`.
    steps = std::max(1, steps);
    if (!touches().touchDown(from)) return false;
    for (int i = 1; i <= steps; ++i) {
        advance(seconds / steps);
        double t = double(i) / steps;
        touches().touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touches().touchUp(to);
    advance(0);
    return true;
}

bool UiDriver::swipeLeft(View* view) {
    Point at;
    if (!reachable(view, at)) return false;
    Rect r = visibleRect(*view);
    // E.g. a 200-point-wide view gives a 10-point margin, a 24-point one gives 6, so start and end
    // stay inside the view.
    double margin = std::min(10.0, r.width / 4);
    return drag({r.maxX() - margin, at.y}, {r.minX() + margin, at.y}, 6, 0.12);
}

bool UiDriver::type(const std::string& text) {
    bool taken = touches().insertText(text);
    advance(0);
    return taken;
}

bool UiDriver::backspace(int count) {
    bool taken = true;
    // deleteBackward() is called before && looks at taken, so every deletion is tried even after
    // one fails; the result is false if any failed.
    for (int i = 0; i < count; ++i) taken = touches().deleteBackward() && taken;
    advance(0);
    return taken;
}

void UiDriver::shake() {
    touches().shake();
    advance(0);
}

void UiDriver::leaveAndReturn() {
    Application::shared().simulateLeaveAndReturn();
    advance(0);
}

void UiDriver::advance(double seconds) { RunLoop::main().advance(seconds); }

bool UiDriver::runUntil(const std::function<bool()>& done, double limit) {
    return RunLoop::main().runUntil(done, limit);
}

std::shared_ptr<Image> UiDriver::screenImage() const { return ScreenCapture::capture(); }

std::filesystem::path UiDriver::galleryDir() {
    // A non-empty environment value wins; an empty one falls back to the build's folder.
    if (const char* env = std::getenv("VELKOR_GALLERY"); env && *env) return env;
    return VELKOR_GALLERY_DIR;
}

std::string UiDriver::snapshot(const std::string& name) const {
    std::string path = (galleryDir() / (name + ".png")).string();
    return ScreenCapture::writePng(path) ? path : std::string();
}

void UiTest::SetUp() {
    TestEnvironment::SetUp();
    // The base world comes first, then the device, application and keyboard are reset on top of
    // it; TearDown undoes them in reverse, the base last.
    Device::current().reset();
    Application::shared().resetForTesting();
    KeyboardManager::shared().reset();
    // A payment or share left waiting shows its outside app's sheet.
    OutsideAppSheet::install();
}

void UiTest::TearDown() {
    OutsideAppSheet::uninstall();
    Application::shared().resetForTesting();
    KeyboardManager::shared().reset();
    Device::current().reset();
    TestEnvironment::TearDown();
}

} // namespace vk::test
