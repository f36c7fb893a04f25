/*
 * Records the pieces a laid-out page draws and replays them for each frame. While recording,
 * setClips is called before add or addEverywhere, so each entry stores the index of its clip set.
 * Distinct clip sets are kept once in clipStacks_, with index 0 the empty set. The first
 * piecesMeeting after a change sorts the pieces into horizontal bands. paint then draws only the
 * pieces that meet the area, in the order they were added, each under its own clips.
 */
#include "platform/web/WebDisplayList.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/render/TextLayout.h"

namespace vk {

namespace {

// The least height of a band, and the most bands a page is cut into (a
// page millions of points tall gets taller bands, not millions of them).
constexpr double kMinBandHeight = 256;
// Example: a 10,000-point page gives 10000/4096 ≈ 2.4, so bands stay 256 tall (40 bands). A
// 2,000,000-point page gets bands about 488 tall.
constexpr size_t kMaxBands = 4096;
// Tiles of one repeated background picture drawn at most in a frame.
constexpr int kMaxTiles = 4096;

// Whether two rectangles meet, edges that touch included.
bool meets(const Rect& a, const Rect& b) {
    // For example, a box ending at y = 100 meets one starting at y = 100.
    return a.x <= b.maxX() && a.maxX() >= b.x && a.y <= b.maxY() && a.maxY() >= b.y;
}

void paintText(Painter& painter, const WebDisplayList::Text& text) {
    TextStyle style;
    style.font = text.font;
    style.color = text.color;
    style.lineBreak = LineBreak::Clip;
    auto layout = TextLayout::make(text.text, style, 0);
    painter.drawText(*layout, text.origin);
    // A 16-point font gets 1-point lines, a 32-point font 2-point lines, and smaller fonts never
    // go below 1.
    const double thickness = std::max(1.0, text.font.size / 16);
    const double width = layout->size().width;
    const double x = text.origin.x, top = text.origin.y, baseline = top + text.ascent;
    // The underline sits one thickness below the baseline, the line-through half an x-height above
    // it, and the overline at the top of the line box.
    if (text.underline) painter.fillRect({x, baseline + thickness, width, thickness}, text.color);
    if (text.lineThrough) painter.fillRect({x, baseline - text.xHeight / 2, width, thickness}, text.color);
    if (text.overline) painter.fillRect({x, top, width, thickness}, text.color);
}

void paintBackground(Painter& painter, const WebDisplayList::Background& bg, const Rect& area, const Rect& canvas) {
    // The page's own background fills the canvas with square corners; other backgrounds keep their
    // box and radius.
    const Rect clip = bg.coversCanvas ? canvas : bg.clip;
    const double radius = bg.coversCanvas ? 0 : bg.radius;
    if (!bg.color.isClear()) painter.fillRect(clip, bg.color, radius);
    const double w = bg.tile.width, h = bg.tile.height;
    if (!bg.image || w <= 0 || h <= 0) return;
    // The clip is set before tiling, so tiles at the edges are cut off.
    painter.clip(clip, radius);
    // Tiles only over the part being painted, on the grid the first picture
    // sets.
    const Rect part = clip.intersection(area);
    if (part.isEmpty()) return;
    const double x0 = bg.tile.x, y0 = bg.tile.y;
    // Start is moved back a whole number of tiles to at or before the part's left edge. Example:
    // x0 = 100, w = 30, part.x = 20 gives ceil(80/30) = 3, so start = 10. With part.x = 145,
    // ceil(-1.5) = -1, so start = 130.
    const double startX = bg.repeatX ? x0 - std::ceil((x0 - part.x) / w) * w : x0;
    const double startY = bg.repeatY ? y0 - std::ceil((y0 - part.y) / h) * h : y0;
    // Without repeat, the end is x0 + 1, so the loop runs exactly once, at x0.
    const double endX = bg.repeatX ? part.maxX() : x0 + 1;
    const double endY = bg.repeatY ? part.maxY() : y0 + 1;
    int tiles = 0;
    // The count runs across all rows, so a piece draws at most kMaxTiles pictures in one paint.
    for (double y = startY; y < endY && tiles < kMaxTiles; y += h)
        for (double x = startX; x < endX && tiles < kMaxTiles; x += w, ++tiles) painter.drawImage(*bg.image, {x, y, w, h});
}

void paintBorders(Painter& painter, const WebDisplayList::Borders& b) {
    const Rect& r = b.box;
    const auto& t = b.top;
    const bool uniform = t.shown && b.left.shown && b.right.shown && b.bottom.shown && b.left.width == t.width &&
                         b.right.width == t.width && b.bottom.width == t.width && b.left.color == t.color &&
                         b.right.color == t.color && b.bottom.color == t.color;
    if (uniform && b.radius > 0) {
        const double w = t.width;
        painter.strokeRect(r.insetBy(w / 2, w / 2), t.color, w, std::max(0.0, b.radius - w / 2));
        return;
    }
    if (b.top.shown) painter.fillRect({r.x, r.y, r.width, b.top.width}, b.top.color);
    if (b.bottom.shown) painter.fillRect({r.x, r.maxY() - b.bottom.width, r.width, b.bottom.width}, b.bottom.color);
    if (b.left.shown) painter.fillRect({r.x, r.y, b.left.width, r.height}, b.left.color);
    if (b.right.shown) painter.fillRect({r.maxX() - b.right.width, r.y, b.right.width, r.height}, b.right.color);
}

void paintMarker(Painter& painter, const WebDisplayList::Marker& m) {
    switch (m.shape) {
    case WebDisplayList::Marker::Shape::Circle: painter.strokeEllipse(m.box.insetBy(0.5, 0.5), m.color, 1); break;
    case WebDisplayList::Marker::Shape::Disc: painter.fillEllipse(m.box, m.color); break;
    case WebDisplayList::Marker::Shape::Square: painter.fillRect(m.box, m.color); break;
    case WebDisplayList::Marker::Shape::Picture:
        if (m.image) painter.drawImage(*m.image, m.box);
        break;
    }
}

} // namespace

void WebDisplayList::clear() {
    pieces_.clear();
    // Entries refer to clip sets by index, so only the empty set at index 0 survives a clear.
    clipStacks_.assign(1, {});
    currentClips_ = 0;
    bandsBuilt_ = false;
    bands_.clear();
    everywhere_.clear();
}

void WebDisplayList::setClips(const std::vector<Rect>& clips) {
    if (clipStacks_[currentClips_] == clips) return;
    // Clips nest, so a recent set comes back when the one inside it ends;
    // the search stays short however many sets a page has.
    if (clips.empty()) {
        // The empty set is always index 0, so no search is needed.
        currentClips_ = 0;
        return;
    }
    constexpr size_t kRecent = 8;
    // Only the newest eight sets are searched, newest first, never index 0. An older match is
    // stored again as a new entry.
    const size_t from = clipStacks_.size() > kRecent ? clipStacks_.size() - kRecent : 1;
    for (size_t i = clipStacks_.size(); i-- > from;)
        if (clipStacks_[i] == clips) {
            currentClips_ = i;
            return;
        }
    clipStacks_.push_back(clips);
    currentClips_ = clipStacks_.size() - 1;
}

void WebDisplayList::add(Piece piece, const Rect& bounds) {
    // Any change drops the bands, so the next query rebuilds them.
    pieces_.push_back({std::move(piece), bounds, currentClips_, false});
    bandsBuilt_ = false;
}

void WebDisplayList::addEverywhere(Piece piece) {
    pieces_.push_back({std::move(piece), Rect{}, currentClips_, true});
    bandsBuilt_ = false;
}

void WebDisplayList::buildBands() {
    bands_.clear();
    everywhere_.clear();
    // The vertical span of every banded piece; pieces added everywhere play no part.
    double top = 0, bottom = 0;
    bool any = false;
    for (const auto& e : pieces_) {
        if (e.everywhere) continue;
        top = any ? std::min(top, e.bounds.y) : e.bounds.y;
        bottom = any ? std::max(bottom, e.bounds.maxY()) : e.bounds.maxY();
        any = true;
    }
    bandTop_ = top;
    bandHeight_ = std::max(kMinBandHeight, (bottom - top) / double(kMaxBands));
    // Example: a span of 10,000 with 256-point bands gives size_t(39.06) + 1 = 40 bands. With no
    // banded pieces there are no bands.
    bands_.resize(any ? size_t((bottom - top) / bandHeight_) + 1 : 0);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const auto& e = pieces_[i];
        if (e.everywhere) {
            everywhere_.push_back(i);
            continue;
        }
        // min and max let a box with a negative height still land in the right bands.
        const auto [first, last] = bandsOf(std::min(e.bounds.y, e.bounds.maxY()), std::max(e.bounds.y, e.bounds.maxY()));
        for (size_t b = first; b <= last; ++b) bands_[b].push_back(i);
    }
    bandsBuilt_ = true;
}

std::pair<size_t, size_t> WebDisplayList::bandsOf(double top, double bottom) const {
    // Callers check that bands exist first. The clamp puts areas above or below the page into the
    // first or last band.
    const double last = double(bands_.size() - 1);
    auto band = [&](double y) { return size_t(std::clamp(std::floor((y - bandTop_) / bandHeight_), 0.0, last)); };
    return {band(top), band(bottom)};
}

std::vector<size_t> WebDisplayList::piecesMeeting(const Rect& area) {
    if (!bandsBuilt_) buildBands();
    // Indices are positions in pieces_, so the sort below gives back the order of addition.
    std::vector<size_t> out = everywhere_;
    if (!bands_.empty()) {
        const auto [first, last] = bandsOf(area.y, area.maxY());
        for (size_t b = first; b <= last; ++b)
            for (size_t i : bands_[b])
                if (meets(pieces_[i].bounds, area)) out.push_back(i);
    }
    // A piece across several bands is found in each of them.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void WebDisplayList::paint(Painter& painter, const Rect& area, const Rect& canvas) {
    for (size_t i : piecesMeeting(area)) paintPiece(painter, pieces_[i], area, canvas);
}

void WebDisplayList::paintPiece(Painter& painter, const Entry& entry, const Rect& area, const Rect& canvas) const {
    // save and restore keep one piece's clips from reaching the next piece.
    painter.save();
    for (const Rect& clip : clipStacks_[entry.clips]) painter.clip(clip);
    if (const auto* text = std::get_if<Text>(&entry.piece)) paintText(painter, *text);
    else if (const auto* bg = std::get_if<Background>(&entry.piece)) paintBackground(painter, *bg, area, canvas);
    else if (const auto* borders = std::get_if<Borders>(&entry.piece)) paintBorders(painter, *borders);
    else if (const auto* marker = std::get_if<Marker>(&entry.piece)) paintMarker(painter, *marker);
    painter.restore();
}

} // namespace vk
