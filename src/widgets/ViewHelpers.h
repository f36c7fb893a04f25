#pragma once

#include <functional>

#include "platform/render/Geometry.h"

namespace vk {

class View;
class ViewController;

// Frame setters, edge getters, lookups and small animations on views.
// Everything here runs on the main thread.
struct ViewHelpers {
    using Completion = std::function<void()>;
    using FinishedCompletion = std::function<void(bool finished)>;

    // Replace one part of the frame and keep the rest.
    static void setFrameWidth(View& view, double width);
    static void setFrameHeight(View& view, double height);
    static void setFrameX(View& view, double x);
    static void setFrameY(View& view, double y);
    static void setFrameSize(View& view, double width, double height);

    // frame x + width + extra: where a view placed to the right starts.
    static double getEndXwith(const View& view, double extra);
    // frame y + height + extra: where the next view below starts.
    static double getEndYwith(const View& view, double extra);
    // frame x - targetWidth - extraX.
    static double getXWithTargetViewWidth(const View& view, double targetWidth, double extraX);

    // The controller owning the view: from the view's superview upwards, the
    // first view whose next responder is a controller gives it; nullptr when
    // the superviews run out. The view itself is not looked at.
    static ViewController* viewControllerForView(const View& view);
    // Follows the next-responder chain from the view while it meets views and
    // returns the first controller; nullptr when it meets anything else.
    static ViewController* firstAvailableUIViewController(const View& view);
    static ViewController* traverseResponderChainForUIViewController(const View& view);

    // Moves the frame up or down by `distance` in a linear animation.
    static void slideUp(View& view, double distance, double duration);
    static void slideDown(View& view, double distance, double duration);
    // Moves the view to `frame` in a linear animation.
    static void scrollTo(View& view, const Rect& frame, double duration);
    // Animate (default curve) to the frame, or to a new x or y alone, then
    // run the completion.
    static void scrollTo(View& view, const Rect& frame, double duration, Completion completion);
    static void scrollToX(View& view, double x, double duration, Completion completion);
    static void scrollToY(View& view, double y, double duration, Completion completion);

    // Unhides the view inside an animation of the duration, then runs the
    // completion; show() uses 0.4 seconds.
    static void showWithTime(View& view, double duration, Completion completion);
    static void show(View& view);
    // Fades the view to alpha 0.1 over the duration, runs the completion
    // with the finished flag and, when finished, removes the view from its
    // superview.
    static void hideWithTime(View& view, double duration, FinishedCompletion completion);

    // Each subview's y becomes (own height - subview height) / 2.
    static void setSubViewsMiddle(View& view);
    // Centres the view horizontally / vertically in its superview (nothing
    // without one).
    static void setUIViewCenter(View& view);
    static void setUIViewMiddle(View& view);
    // x = (other's width - own width) / 2; nothing for nullptr.
    static void setUIViewCenterOf(View& view, const View* other);
    // Own y plus the y of each superview up to, not including, `ancestor`,
    // at most 20 levels.
    static double offsetyFromSuperView(const View& view, const View* ancestor);

    // For each side whose width is above 0, a strip along that side of that
    // width in the view's border colour.
    static void setBorderWithTop(View& view, double top, double right, double bottom, double left);
    // Rounds the view at 10 points and clips it to its bounds, whatever the
    // four values.
    static void setCornerRadiusWithTop(View& view, double top, double right, double bottom, double left);
};

} // namespace vk
