#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/render/Geometry.h"

namespace vk {

class Image;
class Painter;

// What a laid-out page draws, recorded once and painted again for every
// frame from then on. Each piece keeps the box it paints within and the clip
// rectangles in force around it; pieces are found through bands of the
// page's height, so painting a frame costs what meets the frame, not the
// length of the page. Document coordinates throughout. Main thread only.
class WebDisplayList {
public:
    // A run of text whose line box has its top-left corner at `origin`.
    struct Text {
        std::string text;
        Font font;
        Color color;
        Point origin;
        // The baseline below the top, and the x-height, for the lines
        // drawn under, through and over the text.
        double ascent = 0, xHeight = 0;
        bool underline = false, lineThrough = false, overline = false;
    };
    // A box's background: its colour, then its picture, both cut to `clip`.
    struct Background {
        Rect clip;
        double radius = 0;
        Color color;
        std::shared_ptr<Image> image;
        // The place of the first picture and its size; repeated across and
        // down as asked, over the part of `clip` being painted.
        Rect tile;
        bool repeatX = false, repeatY = false;
        // The page's own background fills the whole area being painted.
        bool coversCanvas = false;
    };
    struct Borders {
        struct Side {
            double width = 0;
            Color color;
            bool shown = false;
        };
        Rect box;  // the border box
        Side top, right, bottom, left;
        double radius = 0;
    };
    struct Marker {
        enum class Shape { Circle, Disc, Square, Picture };
        Rect box;
        Shape shape = Shape::Disc;
        Color color;
        std::shared_ptr<Image> image;  // for Picture
    };
    using Piece = std::variant<Text, Background, Borders, Marker>;

    // Forgets every piece.
    void clear();
    // The clip rectangles in force for the pieces added next, outermost first.
    void setClips(const std::vector<Rect>& clips);
    // Adds a piece that paints nothing outside `bounds`.
    void add(Piece piece, const Rect& bounds);
    // Adds a piece painted whatever the area (it fills the canvas).
    void addEverywhere(Piece piece);

    // The pieces that meet `area` (edges that touch count), and those added
    // everywhere, in the order they were added.
    std::vector<size_t> piecesMeeting(const Rect& area);
    // Paints the pieces that meet `area`, in the order they were added; a
    // piece that covers the canvas fills `canvas`.
    void paint(Painter& painter, const Rect& area, const Rect& canvas);

private:
    struct Entry {
        Piece piece;
        Rect bounds;
        size_t clips = 0;  // in clipStacks_
        bool everywhere = false;
    };
    void buildBands();
    // The first and last band a stretch of the page from `top` to `bottom`
    // falls in (bands exist).
    std::pair<size_t, size_t> bandsOf(double top, double bottom) const;
    void paintPiece(Painter& painter, const Entry& entry, const Rect& area, const Rect& canvas) const;

    std::vector<Entry> pieces_;
    // Each distinct set of clips once; the first is none.
    std::vector<std::vector<Rect>> clipStacks_{{}};
    size_t currentClips_ = 0;

    // The pieces that meet each band of the page, in the order they were
    // added; built when first asked after a change.
    bool bandsBuilt_ = false;
    double bandTop_ = 0, bandHeight_ = 1;
    std::vector<std::vector<size_t>> bands_;
    std::vector<size_t> everywhere_;
};

} // namespace vk
