// velkor_assetgen: draws the app's image assets listed in assets.txt as flat
// PNG icons at scale 2.
//
//   velkor_assetgen LIST OUTPUT_DIR
//
// Every asset is drawn from simple shapes and text here; the list says which
// figure, size and colour each name gets. Exits non-zero (naming the line)
// when the list holds a line it does not understand or a file cannot be
// written, so a broken list fails the build.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pixels per point for every asset; the output names carry the matching @2x suffix, and writeAsset
// multiplies each size by this, so 22x22 points becomes 44x44 pixels.
constexpr double kScale = 2;
// A Pango family list: the named family comes first, and generic sans is used when that family is
// not installed.
constexpr const char* kFamily = "WenQuanYi Micro Hei,sans";

// A colour with components from 0 to 1 and alpha last; it is opaque by default.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    // Blends linearly toward o by t on every component, alpha included: t = 0 keeps this colour, t
    // = 1 gives o, and black mixed toward white at 0.35 gives 0.35 grey.
    Rgba mixed(const Rgba& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
};

const Rgba kWhite{1, 1, 1, 1};

// Accepts "#RRGGBB" or "#RRGGBBAA" in hexadecimal, in either case; anything else returns false and
// leaves out untouched.
bool parseColor(std::string text, Rgba& out) {
    if (text.empty() || text[0] != '#') return false;
    text.erase(0, 1);
    if (text.size() != 6 && text.size() != 8) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // The digits were checked above and number at most eight, so the value fits in an unsigned
    // long and stoul does not throw here.
    unsigned long v = std::stoul(text, nullptr, 16);
    // Six-digit colours gain a full alpha byte so both forms share one layout: "#ff8000" becomes
    // 0xff8000ff, which is red 1, green 128/255, blue 0 and alpha 1.
    if (text.size() == 6) v = v << 8 | 0xff;
    out = {((v >> 24) & 0xff) / 255.0, ((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
    return true;
}

// Sets c as the current cairo source; later fills and strokes use it until the source changes.
void source(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Strips spaces, tabs and carriage returns from both ends, so lists saved with CRLF endings parse
// the same way; a string made only of those characters becomes empty.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// ---- drawing helpers (all in points) --------------------------------------

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Clamps the corner radius to half the shorter side so the four arcs never overlap: a 10 by 4
    // box asked for radius 3 gets radius 2, which gives fully round ends.
    r = std::min({r, w / 2, h / 2});
    // A new sub-path stops the first arc from being joined by a line to a point already on the
    // path.
    cairo_new_sub_path(cr);
    // Corners are traced clockwise in cairo's y-down space, starting at the top right; cairo_arc
    // adds the straight edges between consecutive arcs.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    // The same sub-path rule applies here, so callers can add several circles and fill them with
    // one call.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
}

// Text centred on (cx, cy), at a size in points.
void centredText(cairo_t* cr, const std::string& text, double cx, double cy, double size, bool bold, const Rgba& c) {
    // Centres the ink box, the area the glyphs actually cover, rather than the logical line box,
    // so a single glyph sits in the middle of its figure.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(kFamily);
    // An absolute size is given in user-space units, which are points here because the context is
    // already scaled.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_font_description_set_weight(desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    // The layout keeps its own copy of the description, so the description can be freed at once.
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    double w = double(ink.width) / PANGO_SCALE, h = double(ink.height) / PANGO_SCALE;
    // The layout is drawn from its top-left corner, so the ink box's offset inside the layout is
    // subtracted to put the ink centre on (cx, cy).
    cairo_move_to(cr, cx - w / 2 - double(ink.x) / PANGO_SCALE, cy - h / 2 - double(ink.y) / PANGO_SCALE);
    source(cr, c);
    pango_cairo_show_layout(cr, layout);
    // The layout is a GObject and is released with g_object_unref.
    g_object_unref(layout);
}

// A phone handset lying across the box, centred on the origin and within a
// circle of radius 12.
void handsetPath(cairo_t* cr) {
    // Works in a 25-unit space centred on an origin the caller sets up. It changes the transform,
    // line cap and line width without restoring them, but each asset gets a fresh context in
    // writeAsset, so nothing carries over to the next asset.
    cairo_translate(cr, 0, -0.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.2);
    cairo_new_path(cr);
    // The grip is a stroked arc of radius 8.5 centred below the origin, covering the upper part of
    // its circle from -0.86π to -0.14π radians.
    cairo_arc(cr, 0, 6, 8.5, -M_PI * 0.86, -M_PI * 0.14);
    cairo_stroke(cr);
    // Two filled rounded pads sit at the arc's ends, mirrored by side and tilted by 0.45 radians;
    // save and restore keep each pad's translate and rotate from stacking.
    for (double side : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, side * 7.6, 2.6);
        cairo_rotate(cr, side * 0.45);
        roundedRect(cr, -2.6, -1.6, 5.2, 4.6, 1.4);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

using ShapeFn = std::function<void(cairo_t*, double w, double h, const Rgba&)>;

// Every figure draws inside a w x h box with the colour given.
const std::map<std::string, ShapeFn>& shapes() {
    // The table is built once, on first use, and shared. draw looks entries up by the figure name
    // in the list's argument field. Each entry draws in points within a w by h box and may leave
    // the context state changed.
    static const std::map<std::string, ShapeFn> table = {
        {"keypad",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             source(cr, c);
             // Draws three rows of three dots and one more dot under the middle column; step is
             // the short side / 4.2, so 42 points gives a step of 10 and a dot radius of 3.4.
             double step = std::min(w, h) / 4.2, r = step * 0.34;
             // x0 places the columns at the centre and one step to either side; y0 sets the rows
             // at -1.5, -0.5 and +0.5 steps with the extra dot at +1.5, so the four rows are
             // centred vertically.
             double x0 = w / 2 - step, y0 = h / 2 - 1.5 * step;
             for (int row = 0; row < 3; ++row)
                 for (int col = 0; col < 3; ++col) circle(cr, x0 + col * step, y0 + row * step, r);
             circle(cr, w / 2, y0 + 3 * step, r);
             // All ten circles are separate sub-paths and are filled with one call.
             cairo_fill(cr);
         }},
        {"bag",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             source(cr, c);
             double s = std::min(w, h);
             // The body rectangle is centred horizontally, with its top 0.12 of the short side
             // above the middle; the handle is the upper half-circle, from π to 2π, standing on
             // that top edge.
             roundedRect(cr, w / 2 - s * 0.38, h / 2 - s * 0.12, s * 0.76, s * 0.52, s * 0.08);
             cairo_fill(cr);
             cairo_set_line_width(cr, s * 0.08);
             cairo_new_path(cr);
             cairo_arc(cr, w / 2, h / 2 - s * 0.12, s * 0.2, M_PI, 2 * M_PI);
             cairo_stroke(cr);
         }},
        {"share",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             source(cr, c);
             double s = std::min(w, h);
             // Three nodes, two on the right at ±0.28 of the short side and one at the middle
             // left, are joined by two strokes and then covered by discs of radius 0.13.
             double ax = w / 2 + s * 0.26, ay = h / 2 - s * 0.28;
             double bx = w / 2 - s * 0.26, by = h / 2;
             double cx = w / 2 + s * 0.26, cy = h / 2 + s * 0.28;
             cairo_set_line_width(cr, s * 0.07);
             cairo_move_to(cr, ax, ay);
             cairo_line_to(cr, bx, by);
             cairo_line_to(cr, cx, cy);
             cairo_stroke(cr);
             for (auto [x, y] : {std::pair{ax, ay}, std::pair{bx, by}, std::pair{cx, cy}}) circle(cr, x, y, s * 0.13);
             cairo_fill(cr);
         }},
        {"coin",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             cairo_set_line_width(cr, s * 0.08);
             // A ring of radius 0.4 of the short side surrounds a bold currency sign sized at half
             // the short side.
             circle(cr, w / 2, h / 2, s * 0.4);
             cairo_stroke(cr);
             centredText(cr, "¥", w / 2, h / 2, s * 0.5, true, c);
         }},
        {"delete",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             // Draws a left-pointing pentagon outline with an X in its body; s is 0.6 of the short
             // side, and the line width stays 1.6 points at any size.
             double s = std::min(w, h) * 0.6;
             double l = w / 2 - s * 0.75, r = w / 2 + s * 0.65, t = h / 2 - s * 0.4, b = h / 2 + s * 0.4;
             source(cr, c);
             cairo_set_line_width(cr, 1.6);
             cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
             cairo_move_to(cr, l, h / 2);
             cairo_line_to(cr, l + s * 0.35, t);
             cairo_line_to(cr, r, t);
             cairo_line_to(cr, r, b);
             cairo_line_to(cr, l + s * 0.35, b);
             cairo_close_path(cr);
             cairo_stroke(cr);
             // mx is the middle of the rectangular part, between the point's shoulders and the
             // right edge, and d is the half-length of each stroke of the X.
             double mx = (l + s * 0.35 + r) / 2, d = s * 0.18;
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_move_to(cr, mx - d, h / 2 - d);
             cairo_line_to(cr, mx + d, h / 2 + d);
             cairo_move_to(cr, mx + d, h / 2 - d);
             cairo_line_to(cr, mx - d, h / 2 + d);
             cairo_stroke(cr);
         }},
        {"handset",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             source(cr, c);
             // Moves the origin to the centre and scales so the 25-unit handset space fills w by
             // h, then turns it 45 degrees counter-clockwise; hangup below is the same figure
             // without the turn.
             cairo_translate(cr, w / 2, h / 2);
             cairo_scale(cr, w / 25, h / 25);
             cairo_rotate(cr, -M_PI / 4);
             handsetPath(cr);
         }},
        {"hangup",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             source(cr, c);
             cairo_translate(cr, w / 2, h / 2);
             cairo_scale(cr, w / 25, h / 25);
             handsetPath(cr);
         }},
        {"mobile",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             cairo_set_line_width(cr, s * 0.08);
             // A stroked outline 0.44 by 0.8 of the short side, with a small filled dot near its
             // bottom.
             roundedRect(cr, w / 2 - s * 0.22, h / 2 - s * 0.4, s * 0.44, s * 0.8, s * 0.08);
             cairo_stroke(cr);
             circle(cr, w / 2, h / 2 + s * 0.28, s * 0.05);
             cairo_fill(cr);
         }},
        {"lock",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // A filled body, then a stroked shackle: the upper half-circle plus two short legs
             // down to the body's top edge, 0.06 below the middle.
             roundedRect(cr, w / 2 - s * 0.32, h / 2 - s * 0.06, s * 0.64, s * 0.46, s * 0.08);
             cairo_fill(cr);
             cairo_set_line_width(cr, s * 0.08);
             cairo_new_path(cr);
             cairo_arc(cr, w / 2, h / 2 - s * 0.14, s * 0.2, M_PI, 2 * M_PI);
             cairo_line_to(cr, w / 2 + s * 0.2, h / 2 - s * 0.06);
             cairo_move_to(cr, w / 2 - s * 0.2, h / 2 - s * 0.14);
             cairo_line_to(cr, w / 2 - s * 0.2, h / 2 - s * 0.06);
             cairo_stroke(cr);
         }},
        {"lock-open",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // The shackle is shifted 0.12 to the right and raised 0.06, and only its left leg
             // reaches the body.
             roundedRect(cr, w / 2 - s * 0.32, h / 2 - s * 0.06, s * 0.64, s * 0.46, s * 0.08);
             cairo_fill(cr);
             cairo_set_line_width(cr, s * 0.08);
             cairo_new_path(cr);
             cairo_arc(cr, w / 2 + s * 0.12, h / 2 - s * 0.2, s * 0.2, M_PI, 2 * M_PI);
             cairo_move_to(cr, w / 2 - s * 0.08, h / 2 - s * 0.2);
             cairo_line_to(cr, w / 2 - s * 0.08, h / 2 - s * 0.06);
             cairo_stroke(cr);
         }},
        {"key",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             cairo_set_line_width(cr, s * 0.08);
             // A ring bow at the upper left, a stroked shaft down to the lower right, and two
             // short teeth perpendicular to the shaft.
             circle(cr, w / 2 - s * 0.18, h / 2 - s * 0.12, s * 0.18);
             cairo_stroke(cr);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_move_to(cr, w / 2 - s * 0.05, h / 2 + s * 0.01);
             cairo_line_to(cr, w / 2 + s * 0.34, h / 2 + s * 0.4);
             cairo_move_to(cr, w / 2 + s * 0.16, h / 2 + s * 0.22);
             cairo_line_to(cr, w / 2 + s * 0.26, h / 2 + s * 0.12);
             cairo_move_to(cr, w / 2 + s * 0.26, h / 2 + s * 0.32);
             cairo_line_to(cr, w / 2 + s * 0.36, h / 2 + s * 0.22);
             cairo_stroke(cr);
         }},
        {"shield",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // A filled shield with two straight top edges sloping down from a centre peak and two
             // curves meeting at the bottom point, then a white check mark stroked on top.
             cairo_move_to(cr, w / 2, h / 2 - s * 0.42);
             cairo_line_to(cr, w / 2 + s * 0.34, h / 2 - s * 0.28);
             cairo_curve_to(cr, w / 2 + s * 0.34, h / 2 + s * 0.1, w / 2 + s * 0.2, h / 2 + s * 0.3, w / 2,
                            h / 2 + s * 0.42);
             cairo_curve_to(cr, w / 2 - s * 0.2, h / 2 + s * 0.3, w / 2 - s * 0.34, h / 2 + s * 0.1, w / 2 - s * 0.34,
                            h / 2 - s * 0.28);
             cairo_close_path(cr);
             cairo_fill(cr);
             cairo_set_source_rgba(cr, 1, 1, 1, 1);
             cairo_set_line_width(cr, s * 0.07);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_move_to(cr, w / 2 - s * 0.14, h / 2);
             cairo_line_to(cr, w / 2 - s * 0.02, h / 2 + s * 0.12);
             cairo_line_to(cr, w / 2 + s * 0.16, h / 2 - s * 0.1);
             cairo_stroke(cr);
         }},
        {"ticket",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             roundedRect(cr, w / 2 - s * 0.42, h / 2 - s * 0.26, s * 0.84, s * 0.52, s * 0.06);
             cairo_fill(cr);
             // The clear operator erases instead of painting, so the two side notches become
             // transparent; the operator is not reset, so the dashed line stroked next is cut out
             // of the ticket too.
             cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
             circle(cr, w / 2 - s * 0.42, h / 2, s * 0.1);
             circle(cr, w / 2 + s * 0.42, h / 2, s * 0.1);
             cairo_fill(cr);
             cairo_set_line_width(cr, s * 0.05);
             double dash = s * 0.08;
             // With a single dash length, dashes and gaps are equal, each 0.08 of the short side.
             cairo_set_dash(cr, &dash, 1, 0);
             cairo_move_to(cr, w / 2 + s * 0.1, h / 2 - s * 0.22);
             cairo_line_to(cr, w / 2 + s * 0.1, h / 2 + s * 0.22);
             cairo_stroke(cr);
         }},
        {"question",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             cairo_set_line_width(cr, s * 0.08);
             // A ring of radius 0.42 around a bold question mark sized at 0.55 of the short side.
             circle(cr, w / 2, h / 2, s * 0.42);
             cairo_stroke(cr);
             centredText(cr, "?", w / 2, h / 2, s * 0.55, true, c);
         }},
        {"chevron-left",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // The line width never falls below 1.5 points, so small chevrons keep at least that
             // stroke.
             cairo_set_line_width(cr, std::max(1.5, s * 0.14));
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
             // half is the chevron's vertical half-height, bounded by 35% of the width and 30% of
             // the height; the tip sits half of it to the left of the centre.
             double half = std::min(w * 0.35, h * 0.3);
             cairo_move_to(cr, w / 2 + half * 0.5, h / 2 - half);
             cairo_line_to(cr, w / 2 - half * 0.5, h / 2);
             cairo_line_to(cr, w / 2 + half * 0.5, h / 2 + half);
             cairo_stroke(cr);
         }},
        {"person",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // A head disc above the centre, then a filled half-disc for the shoulders whose flat
             // side lies 0.42 of the short side below the centre.
             circle(cr, w / 2, h / 2 - s * 0.16, s * 0.18);
             cairo_fill(cr);
             cairo_new_path(cr);
             cairo_arc(cr, w / 2, h / 2 + s * 0.42, s * 0.34, M_PI, 2 * M_PI);
             cairo_close_path(cr);
             cairo_fill(cr);
         }},
        {"avatar",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // A filled disc; the white head and body are clipped to it, so the body circle, which
             // reaches past the disc's bottom, is cut along the edge. Restore removes the clip
             // afterwards.
             circle(cr, w / 2, h / 2, s / 2);
             cairo_fill(cr);
             cairo_save(cr);
             circle(cr, w / 2, h / 2, s / 2);
             cairo_clip(cr);
             source(cr, kWhite);
             circle(cr, w / 2, h / 2 - s * 0.1, s * 0.17);
             cairo_fill(cr);
             circle(cr, w / 2, h / 2 + s * 0.42, s * 0.32);
             cairo_fill(cr);
             cairo_restore(cr);
         }},
        {"list",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             cairo_set_line_width(cr, s * 0.09);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             // Three rows at -0.27, 0 and +0.27 of the short side, each a bullet dot followed by a
             // line.
             for (int i = -1; i <= 1; ++i) {
                 double y = h / 2 + i * s * 0.27;
                 circle(cr, w / 2 - s * 0.32, y, s * 0.06);
                 cairo_fill(cr);
                 cairo_move_to(cr, w / 2 - s * 0.14, y);
                 cairo_line_to(cr, w / 2 + s * 0.38, y);
                 cairo_stroke(cr);
             }
         }},
        {"check-circle",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // A filled disc with a white check mark stroked over it.
             circle(cr, w / 2, h / 2, s * 0.46);
             cairo_fill(cr);
             source(cr, kWhite);
             cairo_set_line_width(cr, s * 0.1);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
             cairo_move_to(cr, w / 2 - s * 0.22, h / 2);
             cairo_line_to(cr, w / 2 - s * 0.05, h / 2 + s * 0.17);
             cairo_line_to(cr, w / 2 + s * 0.24, h / 2 - s * 0.15);
             cairo_stroke(cr);
         }},
        {"ring",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // The stroke keeps a width of at least 1 point.
             cairo_set_line_width(cr, std::max(1.0, s * 0.07));
             circle(cr, w / 2, h / 2, s * 0.42);
             cairo_stroke(cr);
         }},
        {"radio-on",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // The same ring as "ring", with a filled inner dot of radius 0.22.
             cairo_set_line_width(cr, std::max(1.0, s * 0.07));
             circle(cr, w / 2, h / 2, s * 0.42);
             cairo_stroke(cr);
             circle(cr, w / 2, h / 2, s * 0.22);
             cairo_fill(cr);
         }},
        {"wallet",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // A filled case with a white rounded panel on its right half.
             roundedRect(cr, w / 2 - s * 0.42, h / 2 - s * 0.3, s * 0.84, s * 0.62, s * 0.1);
             cairo_fill(cr);
             source(cr, kWhite);
             roundedRect(cr, w / 2 + s * 0.08, h / 2 - s * 0.1, s * 0.34, s * 0.22, s * 0.06);
             cairo_fill(cr);
         }},
        {"triangle-up",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // A small filled triangle, 0.44 wide and 0.28 tall relative to the short side, with
             // its tip 0.16 above and its base 0.12 below the middle; triangle-down mirrors it.
             cairo_move_to(cr, w / 2, h / 2 - s * 0.16);
             cairo_line_to(cr, w / 2 + s * 0.22, h / 2 + s * 0.12);
             cairo_line_to(cr, w / 2 - s * 0.22, h / 2 + s * 0.12);
             cairo_close_path(cr);
             cairo_fill(cr);
         }},
        {"triangle-down",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             cairo_move_to(cr, w / 2, h / 2 + s * 0.16);
             cairo_line_to(cr, w / 2 + s * 0.22, h / 2 - s * 0.12);
             cairo_line_to(cr, w / 2 - s * 0.22, h / 2 - s * 0.12);
             cairo_close_path(cr);
             cairo_fill(cr);
         }},
        {"dot",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             source(cr, c);
             // A single disc of radius 0.4 of the short side.
             circle(cr, w / 2, h / 2, std::min(w, h) * 0.4);
             cairo_fill(cr);
         }},
        {"clock",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             cairo_set_line_width(cr, s * 0.08);
             // A ring face set 0.04 below the middle, hands running from the top to the centre and
             // then toward the lower right, and two filled discs above the face at the left and
             // right.
             circle(cr, w / 2, h / 2 + s * 0.04, s * 0.32);
             cairo_stroke(cr);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_move_to(cr, w / 2, h / 2 - s * 0.14);
             cairo_line_to(cr, w / 2, h / 2 + s * 0.05);
             cairo_line_to(cr, w / 2 + s * 0.13, h / 2 + s * 0.12);
             cairo_stroke(cr);
             for (double side : {-1.0, 1.0}) {
                 cairo_new_path(cr);
                 cairo_arc(cr, w / 2 + side * s * 0.3, h / 2 - s * 0.3, s * 0.1, 0, 2 * M_PI);
                 cairo_fill(cr);
             }
         }},
        {"shake",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             // The phone is drawn in a saved, translated and rotated state, tilted 0.2 radians
             // counter-clockwise, with a white inset screen; restore returns to the unrotated
             // space for the arcs.
             cairo_save(cr);
             cairo_translate(cr, w / 2, h / 2);
             cairo_rotate(cr, -0.2);
             roundedRect(cr, -s * 0.2, -s * 0.34, s * 0.4, s * 0.68, s * 0.06);
             cairo_fill(cr);
             source(cr, kWhite);
             roundedRect(cr, -s * 0.16, -s * 0.27, s * 0.32, s * 0.5, s * 0.02);
             cairo_fill(cr);
             cairo_restore(cr);
             source(cr, c);
             cairo_set_line_width(cr, s * 0.035);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             // Two arcs on each side, at radii 0.3 and 0.4, each spanning 0.35 radians either side
             // of the horizontal; they sit on the left for side -1 and on the right for side +1.
             for (double side : {-1.0, 1.0})
                 for (double r : {0.3, 0.4}) {
                     cairo_new_path(cr);
                     double mid = side < 0 ? M_PI : 0;
                     cairo_arc(cr, w / 2, h / 2, s * r, mid - 0.35, mid + 0.35);
                     cairo_stroke(cr);
                 }
         }},
        {"refresh",
         [](cairo_t* cr, double w, double h, const Rgba& c) {
             double s = std::min(w, h);
             source(cr, c);
             cairo_set_line_width(cr, s * 0.07);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_new_path(cr);
             // The arc runs from -0.35π to 1.45π, which leaves a 0.2π gap at the upper right; the
             // arrowhead is a filled triangle placed at the arc's start.
             cairo_arc(cr, w / 2, h / 2, s * 0.3, -M_PI * 0.35, M_PI * 1.45);
             cairo_stroke(cr);
             // (ex, ey) is the arc's start point, and the three arrowhead corners are offsets from
             // it.
             double a = -M_PI * 0.35, ex = w / 2 + s * 0.3 * std::cos(a), ey = h / 2 + s * 0.3 * std::sin(a);
             cairo_move_to(cr, ex + s * 0.12, ey - s * 0.06);
             cairo_line_to(cr, ex - s * 0.02, ey + s * 0.14);
             cairo_line_to(cr, ex - s * 0.14, ey - s * 0.08);
             cairo_close_path(cr);
             cairo_fill(cr);
         }},
    };
    return table;
}

// ---- the kinds ------------------------------------------------------------

struct Asset {
    // One parsed list line: the file name without suffix, the size in points, the kind, the
    // colour, and an argument whose meaning depends on the kind.
    std::string name;
    double width = 0, height = 0;
    std::string kind;
    Rgba color;
    // The argument is a figure name for kind shape and the text to draw for badge, tile and text;
    // banner and backdrop ignore it.
    std::string argument;
};

bool draw(cairo_t* cr, const Asset& a, std::string& error) {
    // Paints one asset into a context already scaled to points. An unknown kind or shape name sets
    // error and returns false, which the caller reports with the list line. s, the short side,
    // sizes the round figures and the text.
    const double w = a.width, h = a.height, s = std::min(w, h);
    if (a.kind == "shape") {
        auto it = shapes().find(a.argument);
        if (it == shapes().end()) {
            error = "unknown shape \"" + a.argument + "\"";
            return false;
        }
        it->second(cr, w, h, a.color);
    } else if (a.kind == "badge") {
        source(cr, a.color);
        // A full disc of the colour, with the argument in bold white at 0.46 of the short side.
        circle(cr, w / 2, h / 2, s / 2);
        cairo_fill(cr);
        centredText(cr, a.argument, w / 2, h / 2, s * 0.46, true, kWhite);
    } else if (a.kind == "tile") {
        source(cr, a.color);
        // A rounded rectangle fills the whole asset with corners of 0.22 of the short side, so 40
        // points gets radius 8.8; white bold text sits on it at 0.56 of the short side.
        roundedRect(cr, 0, 0, w, h, s * 0.22);
        cairo_fill(cr);
        centredText(cr, a.argument, w / 2, h / 2, s * 0.56, true, kWhite);
    } else if (a.kind == "text") {
        // Only the text is drawn, in regular weight and the list colour, at 0.62 of the short
        // side.
        centredText(cr, a.argument, w / 2, h / 2, s * 0.62, false, a.color);
    } else if (a.kind == "banner") {
        // A diagonal gradient runs from the colour at the top left to the colour 35% toward white
        // at the bottom right, with both stops opaque whatever alpha the list gave. Three white
        // circles at 12% opacity sit over it, sized from the height and partly off the edges.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
        Rgba light = a.color.mixed(kWhite, 0.35);
        cairo_pattern_add_color_stop_rgba(p, 0, a.color.r, a.color.g, a.color.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, light.r, light.g, light.b, 1);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        // The source holds its own reference to the pattern, so the local reference can be
        // released here while the pattern is still in use.
        cairo_pattern_destroy(p);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
        circle(cr, w * 0.12, h * 0.9, h * 0.45);
        circle(cr, w * 0.88, h * 0.1, h * 0.35);
        circle(cr, w * 0.7, h * 1.05, h * 0.25);
        cairo_fill(cr);
    } else if (a.kind == "backdrop") {
        // A vertical gradient from white at the top to white mixed 12% toward the colour at the
        // bottom.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        Rgba pale = kWhite.mixed(a.color, 0.12);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, pale.r, pale.g, pale.b, 1);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    } else {
        error = "unknown kind \"" + a.kind + "\"";
        return false;
    }
    return true;
}

bool parseLine(const std::string& line, Asset& out, std::string& error) {
    // Takes a trimmed, non-comment line of the form "name | WxH | kind | #colour | argument" and
    // fills out. On failure, error names the bad field, and out may be partly filled.
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '|')) fields.push_back(trim(field));
    // getline yields no field after a final bar, so a line ending in "|" gets an empty last field
    // here; that is how an empty argument is written.
    if (!line.empty() && line.back() == '|') fields.push_back({});
    if (fields.size() != 5) {
        error = "expected 5 fields split by |";
        return false;
    }
    out.name = fields[0];
    // A slash would place the file in a directory other than the output one, so names must be
    // plain.
    if (out.name.empty() || out.name.find('/') != std::string::npos) {
        error = "bad name";
        return false;
    }
    double w = 0, h = 0;
    char x = 0;
    std::istringstream size(fields[1]);
    // The size must read as a number, the letter x, and a number, each side above 0 and at most
    // 2048 points; with kScale 2 that is at most 4096 pixels a side.
    if (!(size >> w >> x >> h) || x != 'x' || w <= 0 || h <= 0 || w > 2048 || h > 2048) {
        error = "bad size \"" + fields[1] + "\" (WxH in points)";
        return false;
    }
    out.width = w;
    out.height = h;
    // The kind is not checked here; draw rejects unknown ones.
    out.kind = fields[2];
    if (!parseColor(fields[3], out.color)) {
        error = "bad colour \"" + fields[3] + "\"";
        return false;
    }
    out.argument = fields[4];
    return true;
}

bool writeAsset(const Asset& a, const std::filesystem::path& dir, std::string& error) {
    // Pixel sizes round up, so a fractional size keeps its last partial pixel: 22.3 points gives
    // ceil(44.6) = 45 pixels.
    int pw = int(std::ceil(a.width * kScale)), ph = int(std::ceil(a.height * kScale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    // After this scale, all drawing code works in points.
    cairo_scale(cr, kScale, kScale);
    bool ok = draw(cr, a, error);
    // Cairo errors are sticky on the context, so one status check after drawing catches a failure
    // from any call inside draw.
    if (ok && cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr));
        ok = false;
    }
    // The context is released first; the surface stays alive for writing and is destroyed on every
    // path below.
    cairo_destroy(cr);
    if (ok) {
        std::filesystem::path final = dir / (a.name + "@2x.png");
        std::filesystem::path temp = dir / (a.name + "@2x.png.tmp");
        // The PNG goes to a .tmp file that is then renamed to the final name, so a failed write
        // leaves no partial file under the @2x name and an existing file is replaced in one step.
        if (cairo_surface_write_to_png(surface, temp.c_str()) != CAIRO_STATUS_SUCCESS) {
            error = "cannot write " + temp.string();
            ok = false;
        } else {
            std::error_code ec;
            std::filesystem::rename(temp, final, ec);
            if (ec) {
                error = "cannot write " + final.string() + ": " + ec.message();
                ok = false;
            }
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Exit 2 is for usage and setup errors; exit 1 is for a problem in the list or in writing an
    // asset.
    if (argc != 3) {
        std::cerr << "usage: velkor_assetgen LIST OUTPUT_DIR\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::cerr << "velkor_assetgen: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::filesystem::path dir(argv[2]);
    std::error_code ec;
    // create_directories reports no error when the directory already exists, so runs can reuse the
    // same folder.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "velkor_assetgen: cannot make " << dir << ": " << ec.message() << "\n";
        return 2;
    }

    std::string line;
    int number = 0, written = 0;
    std::map<std::string, int> seen;
    while (std::getline(list, line)) {
        // The number is counted before any skipping, so blank and comment lines still advance it
        // and messages point at the real line in the file.
        ++number;
        std::string t = trim(line);
        // Lines whose first non-blank character is # are comments.
        if (t.empty() || t[0] == '#') continue;
        Asset asset;
        std::string error;
        // The first failure, in parsing or in writing, ends the run with the file name and line
        // number; assets written before it stay on disk.
        if (!parseLine(t, asset, error) || !writeAsset(asset, dir, error)) {
            std::cerr << argv[1] << ":" << number << ": " << error << "\n";
            return 1;
        }
        // seen maps each name to the line where it first appeared; a name reused on a later line
        // stops the run and names that first line.
        if (auto [it, fresh] = seen.emplace(asset.name, number); !fresh) {
            std::cerr << argv[1] << ":" << number << ": \"" << asset.name << "\" already on line " << it->second
                      << "\n";
            return 1;
        }
        ++written;
    }
    // Reports how many assets were written; skipped lines are not counted.
    std::cout << "velkor_assetgen: " << written << " assets in " << dir.string() << "\n";
    return 0;
}
