#pragma once

#include <memory>
#include <vector>

#include "platform/render/Geometry.h"

typedef struct _cairo cairo_t;

namespace vk {

class Image;
class Painter;
class View;

// Paints view trees through Painter. Before painting, each root lays out
// (layoutIfNeeded). Each view is painted with its presentation values (so
// animations show their current state): frame, scale around its centre,
// alpha (below 1 through a group), bounds origin; then its background with
// its corner radius, its own draw() cut to its bounds, its subviews (cut to
// its bounds, rounded, when it clips) and last its border inside its bounds.
// Hidden and fully transparent views are skipped, and so are subviews that
// lie outside the current clip. A view's draw() is fenced: saves, clips and
// groups it leaves open are closed after it, and restores beyond its own
// saves are ignored. Main thread only.
class Renderer {
public:
    // The view at its own size (scale transform and frame origin aside), with
    // a transparent background: snapshots, saving a view as a picture.
    static std::shared_ptr<Image> renderView(View& view, double scale = 2);

    // A screen of the size in points: black, then each window at its frame,
    // in the given order (lowest level first).
    static std::shared_ptr<Image> renderStack(const std::vector<View*>& windowsInLevelOrder, Size screen,
                                              double scale = 2);

    // The same straight into a cairo context whose user space is in pixels
    // (the window shell's buffer). Nothing is cleared first.
    static void renderInto(cairo_t* cr, const std::vector<View*>& windowsInLevelOrder, double scale = 2);
    // One tree with its bounds at the context's origin, as renderView does.
    static void renderInto(cairo_t* cr, View& view, double scale = 2);

    // Paints a view (and its subviews) into a painter whose user space is
    // the view's superview's content coordinates.
    static void paintView(Painter& painter, View& view);
};

} // namespace vk
