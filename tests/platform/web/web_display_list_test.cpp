/*
 * Tests a list of painted pieces, each added with the bounds it covers. The tests cover looking up
 * the pieces that meet an area, clipping while painting, and tiling a picture far down a tall box.
 * fill builds a plain-colour background clipped to its box. paintArea paints one area of the list
 * into a Cairo ARGB32 surface, one pixel per point, and the tests read pixels back from it. Piece
 * indexes count every add and addEverywhere call in order, from 0.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/web/WebDisplayList.h"
#include "support/ColorMatch.h"

namespace vk::test {
namespace {

// The clip is the box and no picture is set, so the piece paints a flat fill within the clip.
WebDisplayList::Background fill(Color color, const Rect& box) {
    WebDisplayList::Background bg;
    bg.clip = box;
    bg.color = color;
    return bg;
}

// Paints the list's pieces that meet `area` into a picture of that area, one
// pixel per point.
std::shared_ptr<Image> paintArea(WebDisplayList& list, const Rect& area) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(area.width), int(area.height));
    cairo_t* cr = cairo_create(surface);
    {
        Painter painter(cr);
        // Translating by minus the area's origin maps the area's top-left point to pixel 0,0. A
        // piece at y 90005 therefore paints into row 0 for an area starting there.
        painter.translate(-area.x, -area.y);
        // The Painter lives in its own block so that it goes out of use before cairo_destroy
        // releases the context it draws on.
        list.paint(painter, area, area);
    }
    cairo_destroy(cr);
    return Image::fromSurface(surface, 1);
}

// Meeting counts touching edges. Piece 4, whose top lies on y 480, is found for the area 0 to 480.
// Piece 5, from -30 to -20, meets the area from -40 to -20. The canvas piece (3) is found for
// every area, even one 20,000 points down, and results come in the order the pieces were added.
TEST(WebDisplayListTest, FindsThePiecesThatMeetAnAreaInTheOrderTheyWereAdded) {
    WebDisplayList list;
    const Color grey = Color::white(0.5f);
    list.add(fill(grey, {0, 0, 50, 20}), {0, 0, 50, 20});                  // 0: at the top
    list.add(fill(grey, {0, 0, 320, 10000}), {0, 0, 320, 10000});          // 1: the whole page
    list.add(fill(grey, {0, 5000, 100, 20}), {0, 5000, 100, 20});          // 2: in the middle
    list.addEverywhere(fill(Color::whiteColor(), {}));                     // 3: the canvas
    list.add(fill(grey, {0, 480, 10, 10}), {0, 480, 10, 10});              // 4: touches the first screen's bottom
    list.add(fill(grey, {0, -30, 10, 10}), {0, -30, 10, 10});              // 5: above the page
    list.add(fill(grey, {400, 100, 10, 10}), {400, 100, 10, 10});          // 6: right of the screen
    list.add(fill(grey, {0, 9990, 10, 10}), {0, 9990, 10, 10});            // 7: at the bottom
    struct Case {
        Rect area;
        std::vector<size_t> pieces;
    };
    const Case cases[] = {
        {{0, 0, 320, 480}, {0, 1, 3, 4}},
        {{0, 4800, 320, 480}, {1, 2, 3}},
        {{0, 9600, 320, 480}, {1, 3, 7}},
        {{0, -40, 320, 20}, {3, 5}},
        {{0, 20000, 320, 480}, {3}},
        {{390, 0, 320, 480}, {3, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "area at " << c.area.x << "," << c.area.y);
        EXPECT_EQ(list.piecesMeeting(c.area), c.pieces);
    }

    // Pieces added later are found too.
    list.add(fill(grey, {0, 5100, 10, 10}), {0, 5100, 10, 10});
    // The piece added after the lookups gets index 8; it is found for the middle area and listed
    // last.
    EXPECT_EQ(list.piecesMeeting({0, 4800, 320, 480}), (std::vector<size_t>{1, 2, 3, 8}));
    // After clear, even the piece added with addEverywhere is gone.
    list.clear();
    EXPECT_TRUE(list.piecesMeeting({0, 0, 320, 480}).empty());
}

// The expected list comes from checking every bound in turn with the same edge-inclusive test, so
// the found list must match it exactly and in order.
TEST(WebDisplayListTest, OnALongPageFindsExactlyThePiecesOnScreen) {
    // Lines of 10 points down a page 200,000 points long, with a box beside
    // every hundredth that reaches 1,000 points down.
    WebDisplayList list;
    std::vector<Rect> bounds;
    // bounds is pushed right after each add, so a bound's index in it is the piece's index in the
    // list.
    for (int i = 0; i < 20000; ++i) {
        const Rect line{0, i * 10.0, 300, 10};
        list.add(fill(Color::black(), line), line);
        bounds.push_back(line);
        if (i % 100 == 0) {
            const Rect box{300, i * 10.0, 20, 1000};
            list.add(fill(Color::black(), box), box);
            bounds.push_back(box);
        }
    }
    // At 100000, the box from 99000 ends exactly on the area's top and counts. 100250.5 starts
    // partway into a line, so part-lines count at both ends. 199800 reaches the last lines.
    for (const Rect area : {Rect{0, 100000, 320, 480}, Rect{0, 100250.5, 320, 480}, Rect{0, 199800, 320, 480}}) {
        SCOPED_TRACE(::testing::Message() << "area at " << area.y);
        std::vector<size_t> expected;
        for (size_t i = 0; i < bounds.size(); ++i)
            if (bounds[i].y <= area.maxY() && bounds[i].maxY() >= area.y) expected.push_back(i);
        const auto found = list.piecesMeeting(area);
        EXPECT_EQ(found, expected);
        // A 480-point area meets about 50 lines of 10 points and one or two boxes, far fewer than
        // the 20,200 pieces on the page.
        EXPECT_LE(found.size(), 60u) << "only what is on screen";
    }
}

// setClips applies to the pieces added after it until it is called again. The two clips intersect,
// so red shows only where both overlap, 10 to 60 across and 10 to 30 down. An empty list ends
// clipping for the blue piece.
TEST(WebDisplayListTest, PiecesPaintWithinTheirClips) {
    WebDisplayList list;
    list.setClips({{0, 0, 60, 60}, {10, 10, 80, 20}});
    list.add(fill(Color::rgba(1, 0, 0), {0, 0, 100, 100}), {0, 0, 100, 100});
    list.setClips({});
    list.add(fill(Color::rgba(0, 0, 1), {0, 80, 100, 20}), {0, 80, 100, 20});
    auto image = paintArea(list, {0, 0, 100, 100});
    EXPECT_TRUE(colorNear(image->pixel(20, 20), Color::rgba(1, 0, 0))) << "inside both clips";
    EXPECT_TRUE(colorNear(image->pixel(70, 20), Color::clear())) << "outside the outer clip";
    EXPECT_TRUE(colorNear(image->pixel(20, 40), Color::clear())) << "outside the inner clip";
    EXPECT_TRUE(colorNear(image->pixel(50, 90), Color::rgba(0, 0, 1))) << "no clip once they end";
}

// 90005 lies 5 points into a tile, since 90000 is a multiple of 10. The checked pixels at the
// corners and the centre must all be green.
TEST(WebDisplayListTest, ARepeatedPictureFillsTheAreaFarDownItsBox) {
    // A 10 x 10 picture repeated down a box 100,000 points tall: the part on
    // screen is tiled however far it lies from the box's top.
    WebDisplayList list;
    WebDisplayList::Background bg;
    bg.clip = {0, 0, 100, 100000};
    bg.image = Image::solid(Color::rgba(0, 0.8f, 0), {10, 10});
    bg.tile = {0, 0, 10, 10};
    bg.repeatX = bg.repeatY = true;
    // The piece's bounds are its whole 100,000-point clip, so the piece meets the area.
    list.add(bg, bg.clip);
    auto image = paintArea(list, {0, 90005, 100, 50});
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{99, 0}, std::pair{50, 25}, std::pair{99, 49}}) {
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        EXPECT_TRUE(colorNear(image->pixel(x, y), Color::rgba(0, 0.8f, 0)));
    }
}

} // namespace
} // namespace vk::test
