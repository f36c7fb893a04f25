/*
 * Routes one touch at a time from screen points to a view, its gesture recognizers and enclosing
 * scroll views, and passes typed text, shakes and wheel scrolls to the right responder. touchDown
 * hit-tests the window stack and gathers enabled recognizers from the hit view up through its
 * superviews; each phase goes to the recognizers first and then, unless cancelled, to the view or
 * to the scroll view that claimed the drag. The first recognizer in an active state takes the
 * touch alone. touchUp and touchCancel reset the recognizers and drop the weak references to view,
 * claimer and window.
 */
#include "platform/ui/TouchDispatcher.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/Scrollable.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace vk {

namespace {

// Ended counts as active, so a recognizer that succeeds on lift, as a tap does, still wins.
bool isActive(GestureRecognizer::State s) {
    return s == GestureRecognizer::State::Began || s == GestureRecognizer::State::Changed ||
           s == GestureRecognizer::State::Ended;
}

bool isOut(GestureRecognizer::State s) {
    return s == GestureRecognizer::State::Failed || s == GestureRecognizer::State::Cancelled;
}

// Screen to window coordinates: for a window at (0, 20), the screen point (10, 30) becomes (10,
// 10).
Point inWindow(const Window& w, Point screen) { return {screen.x - w.frame().x, screen.y - w.frame().y}; }

} // namespace

TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() = default;

View* TouchDispatcher::hitTest(Point point, Window** windowOut) const {
    auto stack = Application::shared().windowStack();
    // Touches land on what the screen shows: laid out as for the next frame.
    for (Window* w : stack)
        if (!w->isHidden()) w->layoutIfNeeded();
    // The stack is searched from its last window back; the first window that returns a view wins.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        Window* w = *it;
        if (w->isHidden()) continue;
        if (View* hit = w->hitTest(inWindow(*w, point))) {
            if (windowOut) *windowOut = w;
            return hit;
        }
    }
    if (windowOut) *windowOut = nullptr;
    return nullptr;
}

// A claiming scroll view takes the place of the view first touched.
View* TouchDispatcher::touchedView() const {
    if (auto c = claimer_.lock()) return c.get();
    return view_.lock().get();
}

// Locations are made window-relative with the stored window; the previous location is kept so a
// claiming scroll view can begin at it.
void TouchDispatcher::update(Point point, Touch::Phase phase) {
    Point local = point;
    if (auto w = window_.lock()) local = inWindow(*w, point);
    touch_.previousLocation = touch_.location;
    touch_.location = local;
    touch_.phase = phase;
    touch_.timestamp = Clock::current().now();
}

// A touch still in progress is cancelled before the new one starts; the keyboard manager hears of
// the touch even when nothing is hit, and false is returned then.
bool TouchDispatcher::touchDown(Point point) {
    if (touching_) touchCancel();
    Window* window = nullptr;
    View* hit = hitTest(point, &window);
    // A touch outside the text being edited ends the editing.
    KeyboardManager::shared().touchBegan(hit);
    if (!hit) return false;
    auto view = hit->shared_from_this();
    touching_ = true;
    view_ = view;
    claimer_.reset();
    // The hit came from a window of the stack, so its shared pointer is cast down to Window.
    window_ = std::static_pointer_cast<Window>(window->shared_from_this());
    viewCancelled_ = false;
    recognized_ = false;
    touch_ = Touch{};
    touch_.phase = Touch::Phase::Began;
    touch_.location = touch_.previousLocation = inWindow(*window, point);
    touch_.timestamp = Clock::current().now();
    touch_.view = view;

    recognizers_.clear();
    for (View* v = hit; v; v = v->superview())
        for (auto& r : v->gestureRecognizers())
            if (r->isEnabled()) recognizers_.push_back(r);
    // Each recognizer starts from Possible; a tap recognizer keeps its tap count across this
    // reset, which lets multiple taps span touches.
    for (auto& r : recognizers_) r->reset();

    // A copy is walked so that recognizers_ may change during the calls without breaking the loop.
    auto recognizers = recognizers_;
    for (auto& r : recognizers) r->touchesBegan(touch_);
    checkRecognized();
    // A recognizer that wins on the first event and cancels touches in view keeps the view from
    // getting Began at all.
    if (!viewCancelled_) view->touchesBegan(touch_);
    return true;
}

// After the recognisers saw an event: the first that recognised wins; the
// view's touch and the other recognisers are cancelled.
bool TouchDispatcher::checkRecognized() {
    // Once a winner exists nothing more changes.
    if (recognized_) return true;
    for (auto& r : recognizers_) {
        if (!isActive(r->state())) continue;
        recognized_ = true;
        Touch cancelled = touch_;
        cancelled.phase = Touch::Phase::Cancelled;
        for (auto& other : recognizers_)
            if (other != r && !isOut(other->state())) other->touchesCancelled(cancelled);
        if (r->cancelsTouchesInView()) cancelView();
        // Only the winner remains, so later phases go to it alone.
        recognizers_ = {r};
        return true;
    }
    return false;
}

void TouchDispatcher::checkGestures() {
    if (touching_) checkRecognized();
}

// The cancel is sent once, to the claimer if one exists, else to the view.
void TouchDispatcher::cancelView() {
    if (viewCancelled_) return;
    viewCancelled_ = true;
    Touch cancelled = touch_;
    cancelled.phase = Touch::Phase::Cancelled;
    if (auto c = claimer_.lock()) c->touchesCancelled(cancelled);
    else if (auto v = view_.lock()) v->touchesCancelled(cancelled);
}

void TouchDispatcher::touchMove(Point point) {
    if (!touching_) return;
    update(point, Touch::Phase::Moved);
    auto recognizers = recognizers_;
    for (auto& r : recognizers)
        if (!isOut(r->state())) r->touchesMoved(touch_);
    checkRecognized();
    if (viewCancelled_) return;

    if (auto c = claimer_.lock()) {
        c->touchesMoved(touch_);
        return;
    }
    auto view = view_.lock();
    if (!view) return;
    // Checked only while no recognizer has won, from the nearest superview outward. A claim
    // cancels the view and every live recognizer, then sends the claimer a Began at the previous
    // location and the current Moved; later moves go straight to it above.
    if (!recognized_) {
        // Scroll views above the view may take the drag over.
        for (View* v = view->superview(); v; v = v->superview()) {
            auto* scrollable = dynamic_cast<Scrollable*>(v);
            if (!scrollable || !scrollable->shouldClaimDrag(touch_)) continue;
            auto claimer = v->shared_from_this();
            Touch cancelled = touch_;
            cancelled.phase = Touch::Phase::Cancelled;
            view->touchesCancelled(cancelled);
            for (auto& r : recognizers_)
                if (!isOut(r->state())) r->touchesCancelled(cancelled);
            recognizers_.clear();
            claimer_ = claimer;
            touch_.view = claimer;
            Touch began = touch_;
            began.phase = Touch::Phase::Began;
            began.location = touch_.previousLocation;
            claimer->touchesBegan(began);
            claimer->touchesMoved(touch_);
            return;
        }
    }
    view->touchesMoved(touch_);
}

void TouchDispatcher::touchUp(Point point) {
    if (!touching_) return;
    update(point, Touch::Phase::Ended);
    auto recognizers = recognizers_;
    for (auto& r : recognizers)
        if (!isOut(r->state())) r->touchesEnded(touch_);
    // Recognition on lift is settled before the view gets Ended, so a winning recognizer that
    // cancels touches in view keeps touchesEnded from the view.
    checkRecognized();
    if (!viewCancelled_) {
        if (auto c = claimer_.lock()) c->touchesEnded(touch_);
        else if (auto v = view_.lock()) v->touchesEnded(touch_);
    }
    resetRecognizers();
    touching_ = false;
    view_.reset();
    claimer_.reset();
    window_.reset();
}

void TouchDispatcher::touchCancel() {
    if (!touching_) return;
    // The cancel is delivered at the last location; no new point is taken.
    touch_.phase = Touch::Phase::Cancelled;
    auto recognizers = recognizers_;
    for (auto& r : recognizers)
        if (!isOut(r->state())) r->touchesCancelled(touch_);
    cancelView();
    resetRecognizers();
    touching_ = false;
    view_.reset();
    claimer_.reset();
    window_.reset();
}

void TouchDispatcher::resetRecognizers() {
    // The list is emptied before any reset runs.
    auto recognizers = std::move(recognizers_);
    recognizers_.clear();
    for (auto& r : recognizers) r->reset();
}

// Unlike touchCancel this drops the touch state without telling any view or recognizer.
void TouchDispatcher::reset() {
    touching_ = false;
    view_.reset();
    claimer_.reset();
    window_.reset();
    recognizers_.clear();
}

// ---- keyboard and motion ------------------------------------------------------------

bool TouchDispatcher::insertText(const std::string& text) {
    // With no first responder, or one that takes no text, false tells the caller the text was not
    // used.
    auto* input = dynamic_cast<TextInput*>(Responder::firstResponder());
    if (!input) return false;
    input->insertText(text);
    return true;
}

bool TouchDispatcher::deleteBackward() {
    auto* input = dynamic_cast<TextInput*>(Responder::firstResponder());
    if (!input) return false;
    input->deleteBackward();
    return true;
}

void TouchDispatcher::shake() {
    Responder* target = Responder::firstResponder();
    if (!target) {
        // The key window's controllers; an alert's window has none, so then
        // the topmost window that has.
        Application& app = Application::shared();
        Window* key = app.keyWindow();
        if (key && key->rootViewController()) {
            target = key->rootViewController()->frontmostController();
        } else {
            const auto& windows = app.windows();
            for (auto it = windows.rbegin(); it != windows.rend() && !target; ++it)
                if ((*it)->rootViewController()) target = (*it)->rootViewController()->frontmostController();
        }
    }
    if (!target) return;
    // Began and ended are sent back to back, as one shake.
    target->motionBegan(MotionEvent::Shake);
    target->motionEnded(MotionEvent::Shake);
}

bool TouchDispatcher::scrollWheel(Point point, double dy) {
    // The hit view or its nearest scrollable ancestor takes the scroll and its scrollBy result is
    // returned; false when there is none.
    for (View* v = hitTest(point); v; v = v->superview())
        if (auto* s = dynamic_cast<Scrollable*>(v)) return s->scrollBy(dy);
    return false;
}

} // namespace vk
