/*
 * Wraps a cairo context so views can draw shapes, images and text in points. Each drawing call
 * first checks its input: finite coordinates, a non-empty rect, a visible colour and a positive
 * line width. If a check fails it returns without touching the context; otherwise it builds a
 * fresh path, sets the source, then fills or strokes. save and beginGroup push a flag onto open_
 * (false for a save, true for a group). restore and endGroup only pop entries at or above floor_.
 * openFence raises that floor and closeFence unwinds to it, so fences must be closed in reverse
 * order of opening.
 */
#include "platform/render/Painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/render/Image.h"
#include "platform/render/TextLayout.h"

namespace vk {

namespace {

// The colour's own alpha is multiplied by `alpha`: a colour at 0.5 drawn with 0.4 paints at 0.2.
void setColor(cairo_t* cr, Color c, double alpha = 1) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha); }

// A rectangle path with corners rounded at radius (clamped to half the
// shorter side).
void rectPath(cairo_t* cr, const Rect& r, double radius) {
    // A 100 x 20 rect asked for radius 15 gets min(15, 50, 10) = 10.
    radius = std::min({radius, r.width / 2, r.height / 2});
    // The negated test also catches a NaN radius, which std::min passes through when it comes
    // first in the list.
    if (!(radius > 0)) {
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        return;
    }
    double l = r.x, t = r.y, rr = r.maxX(), b = r.maxY();
    // Starting a sub-path keeps the first arc from drawing a line in from an earlier current
    // point.
    cairo_new_sub_path(cr);
    // The arcs run clockwise in cairo's y-down space: top-right, bottom-right, bottom-left,
    // top-left. The line cairo adds to each arc's start draws the straight edges between them.
    cairo_arc(cr, rr - radius, t + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, rr - radius, b - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, l + radius, b - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, l + radius, t + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Traces a unit circle under a scaled matrix, then restores it. The path keeps its shape, but a
// later stroke uses the outer matrix, so line width stays even around the ellipse.
void ellipsePath(cairo_t* cr, const Rect& r) {
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, r.width / 2, r.height / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

} // namespace

Painter::Painter(cairo_t* cr) : cr_(cr) {}

void Painter::save() {
    cairo_save(cr_);
    open_.push_back(false);
}

void Painter::restore() {
    // An unmatched restore, or one that crosses an open group, would put the
    // context into an error state that stops all later drawing.
    if (int(open_.size()) <= floor_ || open_.back()) return;
    cairo_restore(cr_);
    open_.pop_back();
}

// With 3 entries open and a floor of 1, the floor becomes 3 and 1 is returned for closeFence.
int Painter::openFence() {
    int outer = floor_;
    floor_ = int(open_.size());
    return outer;
}

void Painter::closeFence(int token) {
    // Unwinds innermost first; a group left open inside the fence is composited at full alpha.
    while (int(open_.size()) > floor_) {
        if (open_.back())
            endGroup(1);
        else
            restore();
    }
    // The min keeps the restored floor from lying above the entries still open.
    floor_ = std::min(token, int(open_.size()));
}

void Painter::translate(double dx, double dy) {
    if (std::isfinite(dx) && std::isfinite(dy)) cairo_translate(cr_, dx, dy);
}

void Painter::scale(double sx, double sy) {
    // A zero or non-finite scale would put the context into an error state
    // that stops all later drawing.
    if (std::isfinite(sx) && std::isfinite(sy) && sx != 0 && sy != 0) cairo_scale(cr_, sx, sy);
}

// An empty rect still clips, to nothing, so nothing drawn after it shows until restore. A clip
// only ever narrows the current one.
void Painter::clip(const Rect& rect, double cornerRadius) {
    if (!rect.isFinite()) return;
    cairo_new_path(cr_);
    if (rect.isEmpty()) {
        cairo_rectangle(cr_, 0, 0, 0, 0);
    } else {
        rectPath(cr_, rect, cornerRadius);
    }
    cairo_clip(cr_);
}

// cairo reports corners in user space; these become the origin and size of a Rect.
Rect Painter::clipBounds() const {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
}

void Painter::fillRect(const Rect& rect, Color color, double cornerRadius) {
    if (rect.isEmpty() || color.isClear() || !rect.isFinite()) return;
    cairo_new_path(cr_);
    rectPath(cr_, rect, cornerRadius);
    setColor(cr_, color);
    cairo_fill(cr_);
}

void Painter::fillVerticalGradient(const Rect& rect, Color top, Color bottom) {
    if (rect.isEmpty() || (top.isClear() && bottom.isClear()) || !rect.isFinite()) return;
    // The gradient runs along y only, so its x is irrelevant. The pattern is in user coordinates,
    // so it follows the current transform. Any corner radius is ignored here.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, rect.y, 0, rect.y + rect.height);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.red, top.green, top.blue, top.alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.red, bottom.green, bottom.blue, bottom.alpha);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    cairo_set_source(cr_, pattern);
    cairo_fill(cr_);
    // Destroying after the fill is fine: cairo holds its own reference to the source while it is
    // set.
    cairo_pattern_destroy(pattern);
}

void Painter::strokeRect(const Rect& rect, Color color, double lineWidth, double cornerRadius) {
    // Unlike the fills, a zero width or height passes, so a degenerate rect strokes as a line.
    if (rect.width < 0 || rect.height < 0 || color.isClear() || !(lineWidth > 0) || !rect.isFinite()) return;
    cairo_new_path(cr_);
    rectPath(cr_, rect, cornerRadius);
    setColor(cr_, color);
    cairo_set_line_width(cr_, lineWidth);
    cairo_stroke(cr_);
}

void Painter::fillEllipse(const Rect& rect, Color color) {
    if (rect.isEmpty() || color.isClear() || !rect.isFinite()) return;
    cairo_new_path(cr_);
    ellipsePath(cr_, rect);
    setColor(cr_, color);
    cairo_fill(cr_);
}

void Painter::strokeEllipse(const Rect& rect, Color color, double lineWidth) {
    if (rect.isEmpty() || color.isClear() || !(lineWidth > 0) || !rect.isFinite()) return;
    cairo_new_path(cr_);
    ellipsePath(cr_, rect);
    setColor(cr_, color);
    cairo_set_line_width(cr_, lineWidth);
    cairo_stroke(cr_);
}

void Painter::drawLine(Point from, Point to, Color color, double lineWidth) {
    // The sum is non-finite if any coordinate is NaN or infinite.
    if (color.isClear() || !(lineWidth > 0) || !std::isfinite(from.x + from.y + to.x + to.y)) return;
    cairo_new_path(cr_);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    setColor(cr_, color);
    cairo_set_line_width(cr_, lineWidth);
    cairo_stroke(cr_);
}

void Painter::drawImage(const Image& image, const Rect& dest, double alpha) {
    if (dest.isEmpty() || !(alpha > 0) || !dest.isFinite()) return;
    int pw = image.pixelWidth(), ph = image.pixelHeight();
    if (pw <= 0 || ph <= 0) return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    // paint_with_alpha covers the whole clip, so the clip is first narrowed to dest. At full
    // alpha, filling the image's own rect is enough.
    if (alpha < 1) {
        cairo_rectangle(cr_, dest.x, dest.y, dest.width, dest.height);
        cairo_clip(cr_);
    }
    cairo_translate(cr_, dest.x, dest.y);
    // Maps pixels onto dest: a 200 x 100 image drawn into 50 x 25 scales by 0.25 on each axis.
    cairo_scale(cr_, dest.width / pw, dest.height / ph);
    cairo_set_source_surface(cr_, image.surface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr_);
    // Pad so that the edges of a stretched picture do not fade out.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    if (alpha < 1) {
        cairo_paint_with_alpha(cr_, alpha);
    } else {
        cairo_rectangle(cr_, 0, 0, pw, ph);
        cairo_fill(cr_);
    }
    // Undoes the clip, transform and image source set above.
    cairo_restore(cr_);
}

void Painter::fillThroughMask(const Image& mask, Color color) {
    // Leaves the source set to `color` afterwards; the mask sits at the user-space origin.
    setColor(cr_, color);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask.surface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_mask(cr_, pattern);
    cairo_pattern_destroy(pattern);
}

void Painter::drawText(const TextLayout& layout, Point origin, double alpha) {
    if (!(alpha > 0) || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return;
    layout.paint(cr_, origin, std::min(alpha, 1.0));
}

void Painter::beginGroup() {
    cairo_push_group(cr_);
    open_.push_back(true);
}

// Finds the innermost group at or above the floor, closes any saves opened after it, then
// composites it.
void Painter::endGroup(double alpha) {
    int group = int(open_.size()) - 1;
    while (group >= floor_ && !open_[size_t(group)]) --group;
    if (group < floor_) return;  // no group of this fence is open
    while (int(open_.size()) - 1 > group) restore();
    cairo_pop_group_to_source(cr_);
    open_.pop_back();
    // A NaN or infinite alpha paints the group opaque; other values are clamped to 0..1.
    cairo_paint_with_alpha(cr_, std::clamp(std::isfinite(alpha) ? alpha : 1.0, 0.0, 1.0));
    // Without this the context's source would keep pointing at the popped group's pattern.
    cairo_set_source_rgb(cr_, 0, 0, 0);  // drop the group's pattern
}

} // namespace vk
