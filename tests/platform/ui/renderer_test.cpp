/*
 * Checks the Renderer's output pixels: trees of coloured boxes or small test views are rendered
 * with renderView, renderStack or renderInto, and single pixels are compared exactly or within a
 * distance of 1. Renders without a scale argument come out at scale 2, so the at helper maps a
 * point to the pixel whose top-left corner it is. Cases cover colour exactness, rounded clipping,
 * group opacity, hidden and degenerate views, culling, bounds origins, scale transforms, borders,
 * layout before drawing, running animations, text placement and window stacks. Some images are
 * also saved to a gallery for viewing.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "GroupSurfaceProbe.h"
#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

namespace vk {
namespace {

using test::Rgba8;
using test::pixelBytes;

// The float form of the bytes in kPrimaryBytes; the bar test checks that this round trip is exact.
constexpr Color kPrimary = Color::rgba(0x28 / 255.f, 0xa0 / 255.f, 0xec / 255.f);
const Rgba8 kPrimaryBytes{0x28, 0xa0, 0xec, 255};
const Rgba8 kWhite{255, 255, 255, 255};
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kBlue{0, 0, 255, 255};
// Fully transparent: what a render leaves where nothing is painted and nothing cleared.
const Rgba8 kClear{0, 0, 0, 0};
const Rgba8 kBlack{0, 0, 0, 255};
const Rgba8 kGreen{0, 255, 0, 255};

// Test views: one that shows a text layout, one that counts its draws.
class PlainText : public View {
public:
    PlainText(const Rect& frame, std::string text, TextStyle style) : View(frame), text_(std::move(text)), style_(style) {}
    // Lays out the text at the view's width on every draw and draws it at the bounds origin.
    void draw(Painter& painter, const Rect& bounds) override {
        painter.drawText(*TextLayout::make(text_, style_, bounds.width), bounds.origin());
    }

private:
    std::string text_;
    TextStyle style_;
};

class CountingView : public View {
public:
    using View::View;
    // Counts calls and keeps the bounds passed, then fills 20 points beyond them in green, so
    // green found outside the frame would mean its drawing was not clipped.
    void draw(Painter& painter, const Rect& bounds) override {
        ++draws;
        lastBounds = bounds;
        // Paints well past its bounds: the renderer keeps it inside.
        painter.fillRect(bounds.insetBy(-20, -20), Color::rgba(0, 1, 0));
    }
    int draws = 0;
    Rect lastBounds;
};

// A plain view with a background colour; most test trees are built from these.
std::shared_ptr<View> box(Rect frame, Color color) {
    auto v = View::make(frame);
    v->setBackgroundColor(color);
    return v;
}

// Pixel of a point at scale 2 (the pixel whose top-left corner is there).
Rgba8 at(const Image& image, double x, double y) { return pixelBytes(image, int(x * 2), int(y * 2)); }

class RendererTest : public test::TestEnvironment {};

TEST_F(RendererTest, PrimaryBarKeepsItsExactColourAtScaleTwo) {
    auto root = box({0, 0, 320, 100}, Color::whiteColor());
    root->addSubview(box({0, 0, 320, 44}, kPrimary));
    auto image = Renderer::renderView(*root);
    ASSERT_NE(image, nullptr);
    test::saveToGallery(*image, "primary_bar");
    // 320 by 100 points at scale 2 is 640 by 200 pixels.
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 200);
    EXPECT_EQ(image->scale(), 2);
    // The top-left pixel keeps the exact bytes, with no rounding from the float colour.
    EXPECT_EQ(pixelBytes(*image, 0, 0), kPrimaryBytes);
    EXPECT_EQ(pixelBytes(*image, 639, 87), kPrimaryBytes);  // last row of the bar
    EXPECT_EQ(pixelBytes(*image, 639, 88), kWhite);         // first row below it
    EXPECT_EQ(pixelBytes(*image, 320, 199), kWhite);
}

TEST_F(RendererTest, ARoundedClippingParentCutsItsChildsCorners) {
    struct Case {
        bool clips;
        Rgba8 corner;
    };
    // With clipping, the red child is cut to the parent's rounded shape and white shows in the
    // corner; without it, the square child paints the corner red.
    for (Case c : {Case{true, kWhite}, Case{false, kRed}}) {
        auto root = box({0, 0, 120, 120}, Color::whiteColor());
        auto parent = box({10, 10, 100, 100}, Color::clear());
        parent->setCornerRadius(20);
        parent->setClipsToBounds(c.clips);
        parent->addSubview(box({0, 0, 100, 100}, Color::redColor()));
        root->addSubview(parent);
        auto image = Renderer::renderView(*root);
        test::saveToGallery(*image, c.clips ? "rounded_clip_on" : "rounded_clip_off");
        EXPECT_EQ(at(*image, 11, 11), c.corner) << c.clips;   // inside the corner's curve
        EXPECT_EQ(at(*image, 60, 60), kRed);
        EXPECT_EQ(at(*image, 60, 10.5), kRed);                // the straight top edge stays
        EXPECT_EQ(at(*image, 5, 5), kWhite);
    }
}

TEST_F(RendererTest, TransparentRootLeavesCornersTransparent) {
    auto parent = box({0, 0, 100, 100}, Color::clear());
    parent->setCornerRadius(50);
    parent->setClipsToBounds(true);
    parent->addSubview(box({0, 0, 100, 100}, Color::redColor()));
    // Rendering the clipping view itself: the radius-50 circle fills the 100-point square, so
    // pixel (0, 0) stays transparent and the centre pixel (100, 100) is red.
    auto image = Renderer::renderView(*parent);
    EXPECT_EQ(pixelBytes(*image, 0, 0), kClear);
    EXPECT_EQ(pixelBytes(*image, 100, 100), kRed);
}

TEST_F(RendererTest, AlphaBelowOneCompositesTheViewAsOneGroup) {
    auto root = box({0, 0, 100, 100}, Color::whiteColor());
    auto parent = box({0, 0, 100, 100}, Color::clear());
    parent->addSubview(box({0, 0, 60, 60}, Color::redColor()));
    parent->addSubview(box({30, 30, 60, 60}, Color::rgba(0, 0, 1)));
    // The parent and both its children are composited together at 0.5 over the white root.
    parent->setAlpha(0.5);
    root->addSubview(parent);
    auto image = Renderer::renderView(*root);
    test::saveToGallery(*image, "alpha_group");
    // Where blue covers red, only blue shows through, at half strength:
    // drawing each child at half alpha would let the red show.
    EXPECT_LE(test::distance(at(*image, 45, 45), Rgba8{128, 128, 255, 255}), 1);
    // Red alone at half over white gives 255, 128, 128.
    EXPECT_LE(test::distance(at(*image, 10, 10), Rgba8{255, 128, 128, 255}), 1);
    EXPECT_EQ(at(*image, 95, 5), kWhite);
}

TEST_F(RendererTest, AFadedViewsGroupCoversWhatItCanPaintAndAllOfIt) {
    // A faded, non-clipping view at (20, 20, 100, 100) over white, with one
    // red descendant; drawn at scale 2 on a phone-sized canvas.
    struct Case {
        const char* name;
        Rect child;
        double childScale;
        bool childClips;
        Rect grandchild;  // empty: none
        Point scrolled;   // the faded view's bounds origin
        Point halfRed;    // a point of the canvas that must show the red at half strength
        Point white;      // and one that must stay white
        Size reach;       // the group surface may be at most this big (points)
    };
    // E.g. "child reaching out" spans 80..140 in the faded view, so 140 points of reach; "scaled
    // child" doubles 60..100 around 80 to 40..120; "scrolled content" moves the child from y 120
    // to 70, so canvas point (30, 125) is content y 155, inside it.
    const Case cases[] = {
        {"child inside", {10, 10, 40, 40}, 1, false, {}, {}, {45, 45}, {100, 100}, {100, 100}},
        {"child reaching out", {80, 80, 60, 60}, 1, false, {}, {}, {150, 150}, {170, 170}, {140, 140}},
        {"grandchild out", {10, 10, 20, 20}, 1, false, {100, 100, 20, 20}, {}, {140, 140}, {160, 160}, {140, 140}},
        {"scaled child", {60, 60, 40, 40}, 2, false, {}, {}, {135, 135}, {145, 145}, {120, 120}},
        {"scrolled content", {0, 120, 40, 40}, 1, false, {}, {0, 50}, {30, 125}, {30, 80}, {100, 110}},
        {"clipping child", {10, 10, 20, 20}, 1, true, {100, 100, 20, 20}, {}, {45, 45}, {140, 140}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // cr is still null when the probe is made and is assigned below before rendering; the
        // probe is read afterwards for the group surface's width and height in pixels.
        cairo_t* cr = nullptr;
        auto root = box({0, 0, 320, 568}, Color::whiteColor());
        auto faded = box({20, 20, 100, 100}, Color::clear());
        faded->setAlpha(0.5);
        faded->setBoundsOrigin(c.scrolled);
        auto probe = std::make_shared<test::GroupSurfaceProbe>(Rect{c.scrolled.x, c.scrolled.y, 10, 10}, cr);
        faded->addSubview(probe);
        auto child = box(c.child, Color::redColor());
        child->setScaleTransform(c.childScale);
        child->setClipsToBounds(c.childClips);
        if (!c.grandchild.isEmpty()) child->addSubview(box(c.grandchild, Color::redColor()));
        faded->addSubview(child);
        root->addSubview(faded);

        // A 320 by 568 point canvas at scale 2.
        cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
        cr = cairo_create(canvas);
        Renderer::renderInto(cr, *root, 2);
        cairo_destroy(cr);
        auto image = Image::fromSurface(canvas, 2);

        EXPECT_LE(test::distance(at(*image, c.halfRed.x, c.halfRed.y), Rgba8{255, 128, 128, 255}), 1);
        EXPECT_EQ(at(*image, c.white.x, c.white.y), kWhite);
        // The bound allows the reach at scale 2 plus 2 pixels.
        ASSERT_GT(probe->width, 0);
        EXPECT_LE(probe->width, int(c.reach.width * 2) + 2);
        EXPECT_LE(probe->height, int(c.reach.height * 2) + 2);
    }
}

TEST_F(RendererTest, HiddenAndTransparentViewsAreNotDrawn) {
    struct Case {
        const char* name;
        // Applied to the counting view before it is added to the root.
        std::function<void(View&)> change;
        bool drawn, childDrawn;
    };
    // Among the cases, x 500 lies beyond the 100-point root and a NaN x makes the frame unusable;
    // both are expected to stop the view and its child drawing.
    const Case cases[] = {
        {"visible", [](View&) {}, true, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false, false},
        {"alpha 0", [](View& v) { v.setAlpha(0); }, false, false},
        {"scale 0", [](View& v) { v.setScaleTransform(0); }, false, false},
        // A view without area draws nothing itself, but its subviews show
        // unless it clips.
        {"no size", [](View& v) { v.setFrame({10, 10, 0, 0}); }, false, true},
        {"no size, clipping", [](View& v) { v.setFrame({10, 10, 0, 0}); v.setClipsToBounds(true); }, false, false},
        {"outside", [](View& v) { v.setFrame({500, 10, 20, 20}); }, false, false},
        {"not a number", [](View& v) { v.setFrame({std::nan(""), 10, 20, 20}); }, false, false},
    };
    for (const auto& c : cases) {
        auto root = box({0, 0, 100, 100}, Color::whiteColor());
        auto counting = View::make<CountingView>(Rect{10, 10, 20, 20});
        // The green fill is expected to cover the red background, so point (25, 25) shows green
        // when the view draws and white when it does not.
        counting->setBackgroundColor(Color::redColor());
        auto child = View::make<CountingView>(Rect{0, 0, 5, 5});
        counting->addSubview(child);
        c.change(*counting);
        root->addSubview(counting);
        // A sibling after the odd one is still drawn.
        root->addSubview(box({50, 50, 10, 10}, Color::rgba(0, 0, 1)));
        auto image = Renderer::renderView(*root);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(counting->draws, c.drawn ? 1 : 0) << c.name;
        EXPECT_EQ(child->draws, c.childDrawn ? 1 : 0) << c.name;
        EXPECT_EQ(at(*image, 25, 25), c.drawn ? kGreen : kWhite) << c.name;
        EXPECT_EQ(at(*image, 55, 55), kBlue) << c.name;
    }
}

TEST_F(RendererTest, AViewsOwnDrawingStaysInItsBounds) {
    auto root = box({0, 0, 100, 100}, Color::whiteColor());
    auto counting = View::make<CountingView>(Rect{40, 40, 20, 20});
    // The bounds passed to draw start at the bounds origin (5, 7), not at zero.
    counting->setBoundsOrigin({5, 7});
    root->addSubview(counting);
    auto image = Renderer::renderView(*root);
    EXPECT_EQ(counting->lastBounds, (Rect{5, 7, 20, 20}));
    // The fill reaches 20 points past the bounds yet shows only inside the frame 40..60, so 39 and
    // 60.5 stay white.
    EXPECT_EQ(at(*image, 41, 41), kGreen);
    EXPECT_EQ(at(*image, 39, 50), kWhite);
    EXPECT_EQ(at(*image, 60.5, 50), kWhite);
}

TEST_F(RendererTest, AViewsUnbalancedDrawingDoesNotBreakTheRest) {
    // One view restores more than it saved, another leaves a save, a clip
    // and a group open: the views after them still draw where they belong.
    class Careless : public View {
    public:
        Careless(const Rect& frame, bool overRestore) : View(frame), overRestore_(overRestore) {}
        void draw(Painter& painter, const Rect& bounds) override {
            if (overRestore_) {
                // Five restores with none saved, a group ended that was never begun, then a
                // translation.
                for (int i = 0; i < 5; ++i) painter.restore();
                painter.endGroup(0.1);
                painter.translate(500, 500);
            } else {
                painter.save();
                painter.clip({0, 0, 1, 1});
                painter.beginGroup();
                painter.translate(500, 500);
            }
            painter.fillRect(bounds, Color::redColor());
        }

    private:
        bool overRestore_;
    };
    auto root = box({0, 0, 100, 100}, Color::whiteColor());
    auto parent = box({0, 0, 100, 100}, Color::clear());
    parent->setAlpha(0.999);  // painted through a group
    parent->addSubview(View::make<Careless>(Rect{0, 0, 10, 10}, true));
    parent->addSubview(View::make<Careless>(Rect{10, 0, 10, 10}, false));
    parent->addSubview(box({50, 50, 20, 20}, Color::rgba(0, 0, 1)));
    root->addSubview(parent);
    root->addSubview(box({80, 0, 20, 20}, Color::rgba(0, 0, 1)));
    auto image = Renderer::renderView(*root);
    // Within distance 1 because the parent's 0.999 alpha shifts the colour slightly.
    EXPECT_LE(test::distance(at(*image, 60, 60), kBlue), 1);
    EXPECT_EQ(at(*image, 90, 10), kBlue);
    // Point (40, 40) lies outside every box, so white there shows that nothing the careless views
    // drew landed on it.
    EXPECT_EQ(at(*image, 40, 40), kWhite);
}

TEST_F(RendererTest, SubviewsOutsideAClippingParentAreCulled) {
    auto root = box({0, 0, 100, 100}, Color::whiteColor());
    auto parent = box({0, 0, 50, 50}, Color::clear());
    parent->setClipsToBounds(true);
    auto inside = View::make<CountingView>(Rect{10, 10, 10, 10});
    auto outside = View::make<CountingView>(Rect{60, 10, 10, 10});
    parent->addSubview(inside);
    parent->addSubview(outside);
    root->addSubview(parent);
    Renderer::renderView(*root);
    EXPECT_EQ(inside->draws, 1);
    // The outside view starts at x 60, past the clipping parent's 50-point width, so its draw is
    // never called.
    EXPECT_EQ(outside->draws, 0);
}

TEST_F(RendererTest, BoundsOriginScrollsTheContent) {
    auto root = box({0, 0, 100, 100}, Color::whiteColor());
    auto scroller = box({0, 0, 100, 100}, Color::clear());
    scroller->setClipsToBounds(true);
    scroller->addSubview(box({0, 60, 100, 20}, Color::redColor()));
    scroller->setBoundsOrigin({0, 50});
    root->addSubview(scroller);
    auto image = Renderer::renderView(*root);
    EXPECT_EQ(at(*image, 50, 15), kRed);   // 60 - 50
    EXPECT_EQ(at(*image, 50, 65), kWhite);
}

TEST_F(RendererTest, ScaleTransformShrinksAroundTheCentre) {
    auto root = box({0, 0, 200, 200}, Color::whiteColor());
    auto v = box({50, 50, 100, 100}, Color::redColor());
    // Half scale around the centre 100 leaves 75..125, so 70 and 126 are white while 76 and 123
    // are red.
    v->setScaleTransform(0.5);
    root->addSubview(v);
    auto image = Renderer::renderView(*root);
    EXPECT_EQ(at(*image, 70, 70), kWhite);
    EXPECT_EQ(at(*image, 76, 76), kRed);
    EXPECT_EQ(at(*image, 123, 123), kRed);
    EXPECT_EQ(at(*image, 126, 126), kWhite);
}

TEST_F(RendererTest, BorderIsDrawnInsideTheBoundsOverTheSubviews) {
    auto root = box({0, 0, 100, 100}, Color::whiteColor());
    auto v = box({10, 10, 80, 80}, Color::whiteColor());
    // A 2-point border covers points 10..12 of the frame, on top of the blue subview that fills
    // it.
    v->setBorder(2, Color::redColor());
    v->addSubview(box({0, 0, 80, 80}, Color::rgba(0, 0, 1)));
    root->addSubview(v);
    auto image = Renderer::renderView(*root);
    EXPECT_EQ(at(*image, 9.5, 50), kWhite);   // outside
    EXPECT_EQ(at(*image, 10, 50), kRed);      // the border's first pixel
    EXPECT_EQ(at(*image, 11.5, 50), kRed);    // its last
    EXPECT_EQ(at(*image, 12, 50), kBlue);     // the subview
}

TEST_F(RendererTest, LaysOutBeforeDrawing) {
    class Column : public View {
    public:
        using View::View;
        void layoutSubviews() override {
            ++layouts;
            // Moves the first subview to a 10-point strip along the bottom, so red at y 45 shows
            // that layout ran before drawing.
            subviews()[0]->setFrame({0, frame().height - 10, frame().width, 10});
        }
        int layouts = 0;
    };
    auto root = View::make<Column>(Rect{0, 0, 50, 50});
    root->setBackgroundColor(Color::whiteColor());
    root->addSubview(box({0, 0, 1, 1}, Color::redColor()));
    auto image = Renderer::renderView(*root);
    // Exactly one layout pass for one render.
    EXPECT_EQ(root->layouts, 1);
    EXPECT_EQ(at(*image, 25, 45), kRed);
    EXPECT_EQ(at(*image, 25, 5), kWhite);
}

TEST_F(RendererTest, AnimationsShowTheirCurrentValues) {
    auto root = box({0, 0, 100, 100}, Color::whiteColor());
    auto v = box({0, 0, 20, 100}, Color::black());
    root->addSubview(v);
    // One second, linear: at 0.5 s the box covers x 40..60 at alpha 0.5, so black at half over
    // white gives a grey near 128.
    View::animate(1.0, [&] {
        v->setFrame({80, 0, 20, 100});
        v->setAlpha(0);
    }, nullptr, 0, View::Curve::Linear);
    advance(0.5);
    auto image = Renderer::renderView(*root);
    test::saveToGallery(*image, "animation_half_way");
    EXPECT_EQ(at(*image, 10, 50), kWhite);                                     // left the start
    EXPECT_LE(test::distance(at(*image, 50, 50), Rgba8{128, 128, 128, 255}), 1);  // half way, half faded
    // 0.5 + 0.6 s passes the end, so the box sits at 80..100 with alpha 0 and leaves white.
    advance(0.6);
    image = Renderer::renderView(*root);
    EXPECT_EQ(at(*image, 90, 50), kWhite);  // arrived, invisible
}

TEST_F(RendererTest, ChineseTextIsDrawnInsideItsRectOnly) {
    auto root = box({0, 0, 200, 60}, Color::whiteColor());
    TextStyle style;
    style.font = Font::system(20);
    style.color = Color::black();
    const Rect textRect{20, 15, 160, 30};
    root->addSubview(View::make<PlainText>(textRect, "你好，话费到账", style));
    auto image = Renderer::renderView(*root);
    ASSERT_NE(image, nullptr);
    test::saveToGallery(*image, "chinese_text");

    // Each pixel is mapped back to points by halving; glyphs must give dark pixels inside the text
    // rect and none outside it.
    int darkInside = 0, darkOutside = 0;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            Rgba8 p = pixelBytes(*image, x, y);
            bool dark = p[0] < 100 && p[1] < 100 && p[2] < 100;
            bool inside = textRect.contains({x / 2.0, y / 2.0});
            (inside ? darkInside : darkOutside) += dark;
        }
    EXPECT_GT(darkInside, 300);
    EXPECT_EQ(darkOutside, 0);
}

TEST_F(RendererTest, CentredTextSitsInTheMiddle) {
    auto root = box({0, 0, 200, 30}, Color::whiteColor());
    TextStyle style;
    style.font = Font::system(20);
    style.alignment = TextAlignment::Center;
    root->addSubview(View::make<PlainText>(Rect{0, 0, 200, 30}, "话", style));
    auto image = Renderer::renderView(*root);
    int minX = 1000, maxX = -1;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x)
            if (pixelBytes(*image, x, y)[0] < 128) minX = std::min(minX, x), maxX = std::max(maxX, x);
    ASSERT_GE(maxX, 0);
    // The dark pixels' horizontal middle must be within 6 pixels of 200, the centre of the
    // 200-point width at scale 2.
    EXPECT_NEAR((minX + maxX) / 2.0, 200, 6);
}

TEST_F(RendererTest, StackPaintsWindowsAtTheirFramesInOrderOverBlack) {
    auto lower = box({0, 0, 320, 480}, Color::whiteColor());
    auto upper = box({0, 100, 320, 100}, Color::redColor());
    upper->addSubview(box({10, 10, 20, 20}, Color::rgba(0, 0, 1)));
    std::vector<View*> windows{lower.get(), upper.get()};
    // Each window is drawn at its own frame, in order, over black on a 320 by 568 canvas; the
    // upper window covers y 100..200.
    auto image = Renderer::renderStack(windows, {320, 568});
    ASSERT_NE(image, nullptr);
    test::saveToGallery(*image, "window_stack");
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 1136);
    EXPECT_EQ(at(*image, 50, 50), kWhite);
    EXPECT_EQ(at(*image, 50, 150), kRed);
    EXPECT_EQ(at(*image, 15, 115), kBlue);
    // Below the lower window's 480 points only the black background shows.
    EXPECT_EQ(at(*image, 50, 500), kBlack);

    // The same straight into a caller's context at scale 1.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 568);
    cairo_t* cr = cairo_create(s);
    Renderer::renderInto(cr, windows, 1);
    cairo_destroy(cr);
    auto direct = Image::fromSurface(s, 1);
    EXPECT_EQ(pixelBytes(*direct, 15, 115), kBlue);
    EXPECT_EQ(pixelBytes(*direct, 50, 150), kRed);
    EXPECT_EQ(pixelBytes(*direct, 50, 500), kClear);  // nothing cleared, nothing there
}

TEST_F(RendererTest, RenderViewIgnoresTheViewsPlaceButNotItsLook) {
    auto v = box({300, 400, 40, 20}, kPrimary);
    v->setScaleTransform(3);
    // At scale 1 the image has the view's own 40 by 20 size: its frame origin and its 3x scale are
    // both ignored.
    auto image = Renderer::renderView(*v, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), (Size{40, 20}));
    EXPECT_EQ(pixelBytes(*image, 0, 0), kPrimaryBytes);
    EXPECT_EQ(pixelBytes(*image, 39, 19), kPrimaryBytes);

    // A view with zero width gives no image.
    EXPECT_EQ(Renderer::renderView(*box({0, 0, 0, 10}, kPrimary)), nullptr);
    v->setHidden(true);
    auto hidden = Renderer::renderView(*v, 1);
    ASSERT_NE(hidden, nullptr);
    // A hidden view still gives an image, but a transparent one.
    EXPECT_EQ(pixelBytes(*hidden, 5, 5), kClear);
}

} // namespace
} // namespace vk
