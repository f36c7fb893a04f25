/*
 * Implements the view tree: geometry setters that mark the screen dirty and, inside View::animate,
 * record where each animated property starts; subview insertion and removal with window and
 * first-responder bookkeeping; hit testing and coordinate conversion through frames, bounds
 * origins and scales about the frame centre; and presentation getters that blend from the recorded
 * start to the model value by clock time. The dirty flag and the animation end time are
 * process-wide, shared by all views, and read by takeNeedsDisplay once per frame. Each animated
 * setter calls recordForAnimation before storing its new value, because the start value is read
 * from the current presentation getter.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "platform/core/Clock.h"
#include "platform/core/Queue.h"
#include "platform/core/Timer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Scope.h"

namespace vk {

namespace {

// One flag for all views. It starts true so that the first frame is drawn, and takeNeedsDisplay
// clears it.
bool gNeedsDisplay = true;
// The latest clock time at which any animation started so far ends. It only grows, so frames keep
// being requested until then.
double gAnimationsEndAt = 0;

enum AnimatedProperty { kFrame, kBoundsOrigin, kAlpha, kScale, kBackground };

// Duration, delay and curve of an open animate block. gTransactions is a stack, so nested blocks
// work and the innermost one applies to the changes made inside it.
struct Transaction {
    double duration;
    double delay;
    View::Curve curve;
};
std::vector<Transaction> gTransactions;

// Maps linear time 0..1 to curve progress. For EaseInOut, t = 0.25 gives 2 × 0.0625 = 0.125 and t
// = 0.75 gives 1 − 0.5² / 2 = 0.875, so the two halves mirror each other.
double ease(View::Curve curve, double t) {
    switch (curve) {
    case View::Curve::Linear: return t;
    case View::Curve::EaseIn: return t * t;
    case View::Curve::EaseOut: return 1 - (1 - t) * (1 - t);
    case View::Curve::EaseInOut: return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    }
    return t;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

} // namespace

using AnimValue = std::variant<Rect, Point, double, Color>;

// The end value is not stored: the presentation getters blend towards the model value as it is at
// the moment they are read.
struct View::Animation {
    int property;
    double start;
    double duration;
    Curve curve;
    AnimValue from;

    // Progress 0..1 along the curve now; >= 1 when finished.
    double progress(double now) const {
        // A zero or negative duration counts as finished at once.
        if (duration <= 0) return 1;
        double t = (now - start) / duration;
        // During the delay, now precedes start, so the from value is shown unchanged.
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        return ease(curve, t);
    }
};

View::View() = default;
View::View(const Rect& frame) : frame_(frame) {}

// Clearing each child's back pointer keeps subviews that other owners still hold from pointing at
// this freed view.
View::~View() {
    if (isFirstResponder()) resignFirstResponder();
    for (auto& v : subviews_) v->superview_ = nullptr;
}

void View::setFrame(const Rect& frame) {
    // An equal frame returns early, so nothing is recorded or redrawn. A size change, unlike a
    // move, also asks for layout through boundsSizeDidChange.
    if (frame == frame_) return;
    recordForAnimation(kFrame);
    bool sizeChanged = frame.width != frame_.width || frame.height != frame_.height;
    frame_ = frame;
    if (sizeChanged) boundsSizeDidChange();
    markNeedsDisplay();
}

void View::setBoundsOrigin(Point origin) {
    if (origin == boundsOrigin_) return;
    recordForAnimation(kBoundsOrigin);
    boundsOrigin_ = origin;
    markNeedsDisplay();
}

void View::setCenter(Point c) { setFrame({c.x - frame_.width / 2, c.y - frame_.height / 2, frame_.width, frame_.height}); }

void View::setScaleTransform(double s) {
    if (s == scale_) return;
    recordForAnimation(kScale);
    scale_ = s;
    markNeedsDisplay();
}

void View::setBackgroundColor(Color c) {
    if (c == backgroundColor_) return;
    recordForAnimation(kBackground);
    backgroundColor_ = c;
    markNeedsDisplay();
}

void View::setAlpha(double a) {
    // The value is clamped before the comparison, so setting 1.5 on a view at alpha 1 does
    // nothing.
    a = std::clamp(a, 0.0, 1.0);
    if (a == alpha_) return;
    recordForAnimation(kAlpha);
    alpha_ = a;
    markNeedsDisplay();
}

void View::setHidden(bool h) {
    if (h == hidden_) return;
    hidden_ = h;
    markNeedsDisplay();
}

void View::setCornerRadius(double r) { cornerRadius_ = r; markNeedsDisplay(); }
void View::setClipsToBounds(bool c) { clipsToBounds_ = c; markNeedsDisplay(); }
void View::setBorder(double width, Color color) { borderWidth_ = width; borderColor_ = color; markNeedsDisplay(); }

// ---- tree -------------------------------------------------------------

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
    if (!view || view.get() == this) return;
    // oldWindow is taken before the move because window() follows superview_. didMoveToWindow runs
    // down the moved subtree only when the window actually changes.
    Window* oldWindow = view->window();
    // Reordering within this view: the index refers to the list that still holds the view, so it
    // drops by one when it lies past the old slot. Example: [a, b, c] moving a (slot 0) to 3
    // erases to [b, c], index becomes 2, result [b, c, a].
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        size_t old = size_t(it - subviews_.begin());
        subviews_.erase(it);
        if (index > old) --index;
    } else if (view->superview_) {
        auto keep = view;
        view->removeFromSuperview();
    }
    // Indexes past the end append.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + long(index), view);
    view->superview_ = this;
    view->didMoveToSuperview();
    if (view->window() != oldWindow) view->notifyMovedToWindow();
    setNeedsLayout();
    markNeedsDisplay();
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // An unknown sibling inserts at index 0, the back.
    insertSubview(std::move(view), it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    auto self = shared_from_this();  // keep alive until the end of this call
    // Taken before detaching, since afterwards window() can no longer reach the window.
    bool hadWindow = window() != nullptr;
    std::erase_if(parent->subviews_, [this](const auto& v) { return v.get() == this; });
    superview_ = nullptr;
    // A first responder leaving the screen gives up its status.
    Responder* first = Responder::firstResponder();
    if (auto* fv = dynamic_cast<View*>(first); fv && (fv == this || fv->isDescendantOf(this)))
        fv->resignFirstResponder();
    // didMoveToSuperview runs with superview_ already null.
    didMoveToSuperview();
    if (hadWindow) notifyMovedToWindow();
    markNeedsDisplay();
}

void View::notifyMovedToWindow() {
    didMoveToWindow();
    // Iterating over a copy keeps a didMoveToWindow that adds or removes subviews from
    // invalidating the loop.
    auto children = subviews_;
    for (auto& c : children) c->notifyMovedToWindow();
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto v = *it;
    subviews_.erase(it);
    // hitTest tries the last subview first, so the end of the list is the front.
    subviews_.push_back(v);
    markNeedsDisplay();
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto v = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), v);
    markNeedsDisplay();
}

bool View::isDescendantOf(const View* ancestor) const {
    // The view itself counts as its own descendant.
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor) return true;
    return false;
}

View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& v : subviews_)
        if (View* found = v->viewWithTag(tag)) return found;
    return nullptr;
}

// Walks up the superviews. A plain root answers nullptr, so the walk yields a window only where
// some view overrides this method.
Window* View::window() const { return superview_ ? superview_->window() : nullptr; }

// ---- layout and display -------------------------------------------------

void View::setNeedsLayout() {
    needsLayout_ = true;
    markNeedsDisplay();
}

void View::layoutIfNeeded() { layoutTree(); }

void View::layoutTree() {
    if (needsLayout_) {
        // The flag is cleared before layoutSubviews, so a setNeedsLayout made during layout stays
        // set for the next pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Children are walked from a copy: views added during layout wait for the next pass, and
    // removed ones are still visited this time.
    auto children = subviews_;
    for (auto& c : children) c->layoutTree();
}

void View::sizeToFit() {
    Size s = sizeThatFits({frame_.width, frame_.height});
    setFrame({frame_.x, frame_.y, s.width, s.height});
}

void View::setNeedsDisplay() { markNeedsDisplay(); }

void View::markNeedsDisplay() { gNeedsDisplay = true; }

bool View::takeNeedsDisplay() {
    // Also true while an animation's time has not run out, even if nothing was marked, so the
    // shell keeps drawing the frames in between.
    bool needed = gNeedsDisplay || animationsRunning();
    gNeedsDisplay = false;
    return needed;
}

bool View::animationsRunning() { return Clock::current().now() < gAnimationsEndAt; }

// ---- hit testing and coordinates ------------------------------------------

bool View::pointInside(Point p) const { return bounds().contains(p); }

View* View::hitTest(Point p) {
    // Hidden and non-interactive views, and those with alpha below 0.01, never take a touch, and
    // neither do their subtrees.
    if (hidden_ || !userInteraction_ || alpha_ < 0.01) return nullptr;
    // Without clipping, a point outside the bounds still reaches subviews that stick out.
    if (!pointInside(p) && clipsToBounds_) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* child = it->get();
        Point local = convertPoint(p, child);
        if (View* hit = child->hitTest(local)) return hit;
    }
    return pointInside(p) ? this : nullptr;
}

namespace {
// A point in v's own coordinates, in its superview's coordinates.
Point toSuper(const View* v, Point p) {
    Rect f = v->frame();
    Point o = v->bounds().origin();
    double s = v->scaleTransform();
    // Scale works about the frame centre. Example: frame {10, 20, 100, 50}, origin 0, scale 2:
    // local (0, 0) maps to (10 + 50 − 50 × 2, 20 + 25 − 25 × 2) = (−40, −5).
    return {f.x + f.width / 2 + (p.x - o.x - f.width / 2) * s, f.y + f.height / 2 + (p.y - o.y - f.height / 2) * s};
}
// A point in v's superview's coordinates, in v's own coordinates.
Point fromSuper(const View* v, Point p) {
    Rect f = v->frame();
    Point o = v->bounds().origin();
    // The inverse of toSuper. A scale of 0 is treated as 1 so that the division stays defined.
    double s = v->scaleTransform() == 0 ? 1 : v->scaleTransform();
    return {(p.x - f.x - f.width / 2) / s + f.width / 2 + o.x, (p.y - f.y - f.height / 2) / s + f.height / 2 + o.y};
}
} // namespace

// Window coordinates are the window's own coordinates; a view outside any
// window uses its root's superview space (the root's frame) instead.
Point View::convertToWindow(Point p) const {
    // The window's own frame is not applied, so the result is in the window's coordinates, not the
    // screen's.
    for (const View* v = this; v && !v->isWindow(); v = v->superview()) p = toSuper(v, p);
    return p;
}

Point View::convertFromWindow(Point p) const {
    std::vector<const View*> chain;
    for (const View* v = this; v && !v->isWindow(); v = v->superview()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuper(*it, p);
    return p;
}

Point View::convertPoint(Point p, const View* to) const {
    if (to == this) return p;
    // A direct parent or child is converted in one step. Anything else goes through window
    // coordinates, and a null target returns those.
    if (to && to->superview() == this) return fromSuper(to, p);
    if (superview_ && to == superview_) return toSuper(this, p);
    Point w = convertToWindow(p);
    return to ? to->convertFromWindow(w) : w;
}

Rect View::convertRect(const Rect& r, const View* to) const {
    Point a = convertPoint({r.x, r.y}, to);
    Point b = convertPoint({r.maxX(), r.maxY()}, to);
    // Only two corners are mapped. min and abs keep the size non-negative when the mapping swaps
    // them, as a negative scale would.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// ---- gestures and responder chain ---------------------------------------

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    recognizer->attach(this);
    gestures_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    std::erase_if(gestures_, [&](const auto& g) { return g.get() == recognizer; });
}

Responder* View::nextResponder() const {
    if (ownerResponder_) return ownerResponder_;
    return superview_;
}

// ---- animations -----------------------------------------------------------

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion,
                   double delay, Curve curve) {
    // With no time to run, the changes apply at once and nothing is recorded. The completion still
    // runs later through the main queue, not before animate returns.
    if (duration <= 0 && delay <= 0) {
        if (changes) changes();
        if (completion) Queue::main().async([completion = std::move(completion)] { completion(true); });
        return;
    }
    gTransactions.push_back({duration, delay, curve});
    if (changes) changes();
    // Setters called inside changes read the top transaction. It is popped right after, so later
    // changes are instant.
    gTransactions.pop_back();
    double end = Clock::current().now() + delay + duration;
    gAnimationsEndAt = std::max(gAnimationsEndAt, end);
    markNeedsDisplay();
    // Fires by timer after delay plus duration, always with true. The timer does not look at
    // whether the animation still exists.
    if (completion)
        Timer::scheduled(delay + duration, false,
                         [completion = std::move(completion)](Timer&) { completion(true); },
                         Timer::Modes::Common);
}

// Runs before the setter stores its new value. The start is the value on screen now, so a
// replacement of an animation still in flight continues from where that one is.
void View::recordForAnimation(int property) {
    if (gTransactions.empty()) {
        // A change outside an animation stops any animation of the property.
        std::erase_if(animations_, [&](const auto& a) { return a->property == property; });
        return;
    }
    const Transaction& t = gTransactions.back();
    AnimValue from;
    switch (property) {
    case kFrame: from = presentationFrame(); break;
    case kBoundsOrigin: from = presentationBoundsOrigin(); break;
    case kAlpha: from = presentationAlpha(); break;
    case kScale: from = presentationScale(); break;
    case kBackground: from = presentationBackgroundColor(); break;
    }
    // At most one animation per property is kept; activeFrom relies on this by taking the first
    // match.
    std::erase_if(animations_, [&](const auto& a) { return a->property == property; });
    // The start is now plus the delay, so progress stays 0 during the delay.
    animations_.push_back(std::make_shared<Animation>(
        Animation{property, Clock::current().now() + t.delay, t.duration, t.curve, from}));
}

namespace {
// Returns the from value of the property's running animation and sets its progress. It yields
// nullptr once the animation is finished or absent, so the caller shows the model value, and also
// when the stored value is of another type.
template <class T, class Anims>
const T* activeFrom(const Anims& anims, int property, double now, double& progress) {
    for (const auto& a : anims) {
        if (a->property != property) continue;
        progress = a->progress(now);
        if (progress >= 1) return nullptr;
        return std::get_if<T>(&a->from);
    }
    return nullptr;
}
} // namespace

Rect View::presentationFrame() const {
    double t;
    // Example: x animating from 0 to 100 at progress 0.25 shows 25.
    if (auto* from = activeFrom<Rect>(animations_, kFrame, Clock::current().now(), t))
        return {lerp(from->x, frame_.x, t), lerp(from->y, frame_.y, t), lerp(from->width, frame_.width, t),
                lerp(from->height, frame_.height, t)};
    return frame_;
}

Point View::presentationBoundsOrigin() const {
    double t;
    if (auto* from = activeFrom<Point>(animations_, kBoundsOrigin, Clock::current().now(), t))
        return {lerp(from->x, boundsOrigin_.x, t), lerp(from->y, boundsOrigin_.y, t)};
    return boundsOrigin_;
}

double View::presentationAlpha() const {
    double t;
    if (auto* from = activeFrom<double>(animations_, kAlpha, Clock::current().now(), t)) return lerp(*from, alpha_, t);
    return alpha_;
}

double View::presentationScale() const {
    double t;
    if (auto* from = activeFrom<double>(animations_, kScale, Clock::current().now(), t)) return lerp(*from, scale_, t);
    return scale_;
}

Color View::presentationBackgroundColor() const {
    double t;
    if (auto* from = activeFrom<Color>(animations_, kBackground, Clock::current().now(), t))
        return {float(lerp(from->red, backgroundColor_.red, t)), float(lerp(from->green, backgroundColor_.green, t)),
                float(lerp(from->blue, backgroundColor_.blue, t)), float(lerp(from->alpha, backgroundColor_.alpha, t))};
    return backgroundColor_;
}

bool View::isAnimating() const {
    double now = Clock::current().now();
    // Finished animations stay in the list until the property is set again or removeAllAnimations
    // runs. They count here only while progress is below 1.
    return std::any_of(animations_.begin(), animations_.end(), [&](const auto& a) { return a->progress(now) < 1; });
}

void View::removeAllAnimations() {
    animations_.clear();
    markNeedsDisplay();
}

} // namespace vk

namespace vk {

Scope& View::scope() {
    // Used in the constructor, the scope waits for its owner (and says so
    // when asked to guard meanwhile); the first use after make() binds it.
    if (!scope_) scope_ = std::make_unique<Scope>();
    // weak_from_this is empty until a shared_ptr holds the view, so binding is retried on each
    // call while the scope still awaits its owner.
    if (!scopeBound_) {
        scope_->bindOwner(weak_from_this());
        scopeBound_ = !scope_->awaitsOwner();
    }
    return *scope_;
}

} // namespace vk
