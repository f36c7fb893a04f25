#include "platform/ui/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/render/PixelMemory.h"
#include "platform/ui/View.h"

namespace vk {

namespace {

// Alpha at or below this is not drawn at all; above 1 - this no group is made.
constexpr double kAlphaEpsilon = 0.001;

bool visibleAlpha(const View& view, double& alpha);

Rect unite(const Rect& a, const Rect& b) {
    const double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    return {l, t, std::max(a.maxX(), b.maxX()) - l, std::max(a.maxY(), b.maxY()) - t};
}

// Everything a view and its shown subviews can paint, in its frame-local
// space: its own rectangle, and its subviews' reach unless it clips them.
Rect paintedExtent(View& view, Size size) {
    Rect extent{0, 0, size.width, size.height};
    if (view.clipsToBounds()) return extent;
    const Point origin = view.presentationBoundsOrigin();
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return extent;
    for (auto& child : view.subviews()) {
        double alpha;
        if (!visibleAlpha(*child, alpha)) continue;
        const Rect f = child->presentationFrame();
        const double s = std::abs(child->presentationScale());
        if (!f.isFinite() || !std::isfinite(s) || s < 1e-6) continue;
        const Rect inner = paintedExtent(*child, f.size());
        // The child is scaled about its centre, then placed in our bounds.
        extent = unite(extent, {f.midX() + (inner.x - f.width / 2) * s - origin.x,
                                f.midY() + (inner.y - f.height / 2) * s - origin.y, inner.width * s,
                                inner.height * s});
    }
    return extent;
}

// Paints one view whose frame-local space (origin at its top-left corner)
// is the painter's user space.
// `ownShown`: the view's own rectangle is known to meet the clip.
void paintLocal(Painter& painter, View& view, Size size, double alpha, bool ownShown) {
    const Rect local{0, 0, size.width, size.height};
    const Point origin = view.presentationBoundsOrigin();
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return;
    const bool clips = view.clipsToBounds();
    const double radius = view.cornerRadius();
    const bool leaf = view.subviews().empty();
    const bool group = alpha < 1 - kAlphaEpsilon;

    painter.save();
    // A group's surface covers the current clip: keep that to what the view
    // can paint (a full-screen surface per faded view otherwise).
    if (clips)
        painter.clip(local, radius);
    else if (group)
        painter.clip(leaf ? local : paintedExtent(view, size));
    if (group) painter.beginGroup();

    // A view without area, or whose own rectangle is outside the clip, has
    // nothing of its own to show (its subviews may still be seen).
    const bool hasArea = !local.isEmpty() && (ownShown || local.intersects(painter.clipBounds()));
    if (hasArea) {
        painter.fillRect(local, view.presentationBackgroundColor(), radius);
        const Rect bounds{origin.x, origin.y, size.width, size.height};
        painter.save();
        if (!clips) painter.clip(local);  // a view's own drawing stays in its bounds
        painter.translate(-origin.x, -origin.y);
        int fence = painter.openFence();
        view.draw(painter, bounds);
        painter.closeFence(fence);
        painter.restore();
    }

    if (!leaf) {
        // A copy: a subview's drawing must not pull the list from under us.
        auto children = view.subviews();
        painter.save();
        painter.translate(-origin.x, -origin.y);
        for (auto& child : children) Renderer::paintView(painter, *child);
        painter.restore();
    }

    const double border = view.borderWidth();
    if (hasArea && border > 0 && std::isfinite(border))
        painter.strokeRect(local.insetBy(border / 2, border / 2), view.borderColor(), border,
                           std::max(0.0, radius - border / 2));

    if (group) painter.endGroup(alpha);
    painter.restore();
}

bool visibleAlpha(const View& view, double& alpha) {
    if (view.isHidden()) return false;
    alpha = view.presentationAlpha();
    return std::isfinite(alpha) && alpha > kAlphaEpsilon;
}

} // namespace

void Renderer::paintView(Painter& painter, View& view) {
    double alpha;
    if (!visibleAlpha(view, alpha)) return;
    const Rect f = view.presentationFrame();
    const double s = view.presentationScale();
    if (!f.isFinite() || !std::isfinite(s) || std::abs(s) < 1e-6) return;

    // Cull what lies wholly outside the clip. A view that does not clip may
    // have subviews anywhere: only its own drawing is culled (below), and
    // its subviews one by one.
    const bool contained = view.subviews().empty() || view.clipsToBounds();
    bool ownShown = false;
    if (contained) {
        const double w = f.width * std::abs(s), h = f.height * std::abs(s);
        const Rect shown{f.midX() - w / 2, f.midY() - h / 2, w, h};
        if (!shown.intersects(painter.clipBounds())) return;
        ownShown = true;
    }

    painter.save();
    if (s == 1) {
        painter.translate(f.x, f.y);
    } else {
        painter.translate(f.midX(), f.midY());
        painter.scale(s, s);
        painter.translate(-f.width / 2, -f.height / 2);
    }
    paintLocal(painter, view, f.size(), alpha, ownShown);
    painter.restore();
}

void Renderer::renderInto(cairo_t* cr, View& view, double scale) {
    if (!cr || !std::isfinite(scale) || scale <= 0) return;
    view.layoutIfNeeded();
    double alpha;
    if (!visibleAlpha(view, alpha)) return;
    const Rect f = view.presentationFrame();
    if (!f.isFinite()) return;
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    Painter painter(cr);
    paintLocal(painter, view, f.size(), alpha, false);
    cairo_restore(cr);
}

void Renderer::renderInto(cairo_t* cr, const std::vector<View*>& windowsInLevelOrder, double scale) {
    if (!cr || !std::isfinite(scale) || scale <= 0) return;
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    Painter painter(cr);
    for (View* window : windowsInLevelOrder) {
        if (!window) continue;
        window->layoutIfNeeded();
        paintView(painter, *window);
    }
    cairo_restore(cr);
}

namespace {
cairo_surface_t* newCanvas(Size size, double scale) {
    if (!std::isfinite(scale) || scale <= 0 || !std::isfinite(size.width) || !std::isfinite(size.height)) return nullptr;
    double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
    if (pw <= 0 || ph <= 0 || pw > 16384 || ph > 16384) return nullptr;
    return PixelMemory::newSurface(int(pw), int(ph));
}
} // namespace

std::shared_ptr<Image> Renderer::renderView(View& view, double scale) {
    view.layoutIfNeeded();
    cairo_surface_t* surface = newCanvas(view.presentationFrame().size(), scale);
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface);
    renderInto(cr, view, scale);
    cairo_destroy(cr);
    return Image::fromSurface(surface, scale);
}

std::shared_ptr<Image> Renderer::renderStack(const std::vector<View*>& windowsInLevelOrder, Size screen,
                                             double scale) {
    cairo_surface_t* surface = newCanvas(screen, scale);
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    renderInto(cr, windowsInLevelOrder, scale);
    cairo_destroy(cr);
    return Image::fromSurface(surface, scale);
}

} // namespace vk
