/*
 * Stateless helpers on a View: frame edits that read the current frame, change one part and write
 * it back; edge sums for placing neighbours; two walks up to an owning controller; and animations
 * that all go through moveTo or View::animate. The centring helpers compute an x or y and hand it
 * to setFrameX or setFrameY. Nothing is kept between calls, so the helpers can be called in any
 * order.
 */
#include "widgets/ViewHelpers.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace vk {

namespace {

constexpr double kShowDuration = 0.4;
constexpr double kHiddenAlpha = 0.1;
constexpr int kMaxOffsetLevels = 20;
constexpr double kCornerRadius = 10;

// The owning controller when this responder is one.
ViewController* asController(Responder* responder) { return dynamic_cast<ViewController*>(responder); }

// The caller's no-argument completion is wrapped to fit the animation's finished callback and
// ignores the flag, so it runs whether or not the move finished. An empty completion leaves done
// empty. Only the frame change is animated, with no delay.
void moveTo(View& view, const Rect& frame, double duration, View::Curve curve, ViewHelpers::Completion completion) {
    std::function<void(bool)> done;
    if (completion) done = [completion = std::move(completion)](bool) { completion(); };
    View::animate(duration, [&view, frame] { view.setFrame(frame); }, std::move(done), 0, curve);
}

} // namespace

void ViewHelpers::setFrameWidth(View& view, double width) {
    Rect f = view.frame();
    f.width = width;
    view.setFrame(f);
}

void ViewHelpers::setFrameHeight(View& view, double height) {
    Rect f = view.frame();
    f.height = height;
    view.setFrame(f);
}

void ViewHelpers::setFrameX(View& view, double x) {
    Rect f = view.frame();
    f.x = x;
    view.setFrame(f);
}

void ViewHelpers::setFrameY(View& view, double y) {
    Rect f = view.frame();
    f.y = y;
    view.setFrame(f);
}

void ViewHelpers::setFrameSize(View& view, double width, double height) {
    Rect f = view.frame();
    f.width = width;
    f.height = height;
    view.setFrame(f);
}

double ViewHelpers::getEndXwith(const View& view, double extra) { return view.frame().maxX() + extra; }

double ViewHelpers::getEndYwith(const View& view, double extra) { return view.frame().maxY() + extra; }

// Example: frame x 200, targetWidth 80 and extraX 10 give 110, where an 80-wide view must start to
// end 10 points left of this one.
double ViewHelpers::getXWithTargetViewWidth(const View& view, double targetWidth, double extraX) {
    return view.frame().x - targetWidth - extraX;
}

ViewController* ViewHelpers::viewControllerForView(const View& view) {
    // Starting at the superview means a controller's root view finds its controller from any
    // subview, but not from the root view itself.
    for (View* v = view.superview(); v; v = v->superview()) {
        if (auto* controller = asController(v->nextResponder())) return controller;
    }
    return nullptr;
}

ViewController* ViewHelpers::firstAvailableUIViewController(const View& view) {
    return traverseResponderChainForUIViewController(view);
}

// This starts with the view's own next responder, so a root view yields its own controller. The
// walk stops with nullptr at the first responder that is neither a controller nor a view.
ViewController* ViewHelpers::traverseResponderChainForUIViewController(const View& view) {
    Responder* next = view.nextResponder();
    while (next) {
        if (auto* controller = asController(next)) return controller;
        auto* v = dynamic_cast<View*>(next);
        if (!v) return nullptr;
        next = v->nextResponder();
    }
    return nullptr;
}

void ViewHelpers::slideUp(View& view, double distance, double duration) {
    moveTo(view, view.frame().offsetBy(0, -distance), duration, View::Curve::Linear, nullptr);
}

void ViewHelpers::slideDown(View& view, double distance, double duration) {
    moveTo(view, view.frame().offsetBy(0, distance), duration, View::Curve::Linear, nullptr);
}

void ViewHelpers::scrollTo(View& view, const Rect& frame, double duration) {
    moveTo(view, frame, duration, View::Curve::Linear, nullptr);
}

void ViewHelpers::scrollTo(View& view, const Rect& frame, double duration, Completion completion) {
    // The completion variants use EaseInOut, while the three-argument scrollTo and the slides move
    // linearly.
    moveTo(view, frame, duration, View::Curve::EaseInOut, std::move(completion));
}

void ViewHelpers::scrollToX(View& view, double x, double duration, Completion completion) {
    Rect f = view.frame();
    f.x = x;
    moveTo(view, f, duration, View::Curve::EaseInOut, std::move(completion));
}

void ViewHelpers::scrollToY(View& view, double y, double duration, Completion completion) {
    Rect f = view.frame();
    f.y = y;
    moveTo(view, f, duration, View::Curve::EaseInOut, std::move(completion));
}

void ViewHelpers::showWithTime(View& view, double duration, Completion completion) {
    std::function<void(bool)> done;
    if (completion) done = [completion = std::move(completion)](bool) { completion(); };
    // Only the hidden flag is set inside the animation; alpha is not touched.
    View::animate(duration, [&view] { view.setHidden(false); }, std::move(done));
}

void ViewHelpers::show(View& view) { showWithTime(view, kShowDuration, nullptr); }

void ViewHelpers::hideWithTime(View& view, double duration, FinishedCompletion completion) {
    // Weak: the fade must not keep the view; one that is gone by then is not removed.
    std::weak_ptr<View> weak = view.weakSelf();
    // If the fade is interrupted, the completion still runs with false and the view stays in place
    // at alpha 0.1. When it finishes, the completion runs before the removal.
    View::animate(duration, [&view] { view.setAlpha(kHiddenAlpha); },
                  [weak, completion = std::move(completion)](bool finished) {
                      if (completion) completion(finished);
                      if (!finished) return;
                      if (auto self = weak.lock()) self->removeFromSuperview();
                  });
}

void ViewHelpers::setSubViewsMiddle(View& view) {
    const double height = view.frame().height;
    // Example: an own height of 44 and a 20-high subview give y 12. A subview taller than the view
    // gets a negative y.
    for (const auto& sub : view.subviews()) setFrameY(*sub, (height - sub->frame().height) / 2);
}

void ViewHelpers::setUIViewCenter(View& view) {
    if (View* parent = view.superview()) setFrameX(view, (parent->frame().width - view.frame().width) / 2);
}

void ViewHelpers::setUIViewMiddle(View& view) {
    if (View* parent = view.superview()) setFrameY(view, (parent->frame().height - view.frame().height) / 2);
}

void ViewHelpers::setUIViewCenterOf(View& view, const View* other) {
    if (other) setFrameX(view, (other->frame().width - view.frame().width) / 2);
}

double ViewHelpers::offsetyFromSuperView(const View& view, const View* ancestor) {
    double y = view.frame().y;
    const View* v = view.superview();
    // Example: a view at y 5, in a parent at y 20, in the ancestor at y 64, gives 25. With a
    // nullptr or non-enclosing ancestor, the sum runs to the top of the tree, capped at 20
    // superviews.
    for (int level = 0; v && v != ancestor && level < kMaxOffsetLevels; ++level) {
        y += v->frame().y;
        v = v->superview();
    }
    return y;
}

void ViewHelpers::setBorderWithTop(View& view, double top, double right, double bottom, double left) {
    const Rect b{0, 0, view.frame().width, view.frame().height};
    const Color color = view.borderColor();
    // Each strip is a new non-interactive subview, so touches pass through to the view. Every call
    // adds strips on top of earlier ones.
    auto strip = [&view, color](const Rect& r) {
        auto line = View::make(r);
        line->setBackgroundColor(color);
        line->setUserInteractionEnabled(false);
        view.addSubview(line);
    };
    if (top > 0) strip({0, 0, b.width, top});
    // Example: a 100 by 40 view with right 2 gets a strip at x 98, 2 wide and 40 high. Strips of
    // adjacent sides overlap in the corners.
    if (right > 0) strip({b.width - right, 0, right, b.height});
    if (bottom > 0) strip({0, b.height - bottom, b.width, bottom});
    if (left > 0) strip({0, 0, left, b.height});
}

void ViewHelpers::setCornerRadiusWithTop(View& view, double, double, double, double) {
    view.setCornerRadius(kCornerRadius);
    view.setClipsToBounds(true);
}

} // namespace vk
