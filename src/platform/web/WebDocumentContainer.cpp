/*
 * Serves litehtml as its document container. It answers layout queries (font metrics, text widths,
 * image sizes, viewport, media, language, word splitting). It also records litehtml's drawing
 * calls once into a WebDisplayList, which draw replays for each visible rectangle. load_image
 * queues each new URL; the owner collects the queue with takeImageRequests and hands pictures back
 * through setImage. setImage and setViewport discard the recording so the next draw records again.
 * Font handles given to litehtml are FontEntry pointers created in create_font and freed in
 * delete_font.
 */
#include "platform/web/WebDocumentContainer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/render/Image.h"
#include "platform/render/TextLayout.h"
#include "platform/web/WebPageLoader.h"

namespace vk {

namespace {

// The family TextLayout sets its text in; metrics are read from the same one.
constexpr const char* kFamily = "WenQuanYi Micro Hei,sans";
// Used when litehtml asks for a size of zero or less; larger requests are capped at kMaxFontSize.
constexpr int kDefaultFontSize = 16;
constexpr double kMaxFontSize = 512;

Color toColor(const litehtml::web_color& c) {
    // 8-bit channels are scaled to the 0–1 range.
    return Color::rgba(c.red / 255.f, c.green / 255.f, c.blue / 255.f, c.alpha / 255.f);
}

Rect toRect(const litehtml::position& p) { return {double(p.x), double(p.y), double(p.width), double(p.height)}; }


// Ascent (the baseline below the top of a line), line height and x-height
// of the font, in points.
void measureFont(const Font& font, double& ascent, double& height, double& xHeight) {
    // The layout is built on TextLayout's shared context, so the metrics match the text that is
    // later drawn.
    PangoLayout* layout = pango_layout_new(TextLayout::sharedContext());
    PangoFontDescription* desc = pango_font_description_from_string(kFamily);
    pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.weight == Font::Weight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, "Hg\xE6\xB1\x89", -1);  // Latin and CJK on one line
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // The ascent is the baseline's distance from the layout's top, and the line height is the
    // logical height. The x-height below comes from the ink height of "x".
    ascent = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    height = double(logical.height) / PANGO_SCALE;
    pango_layout_set_text(layout, "x", -1);
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    xHeight = double(ink.height) / PANGO_SCALE;
    g_object_unref(layout);
}

// One code point of UTF-8 at `p` (advances p); 0xFFFD for a bad byte.
char32_t nextCodePoint(const char*& p) {
    const auto b = static_cast<unsigned char>(*p);
    // Classifies the lead byte: below 0x80 is one byte, 110xxxxx takes 1 continuation, 1110xxxx
    // takes 2 and 11110xxx takes 3. Anything else, such as a stray continuation byte, is skipped
    // alone. Example: 0xE6 >> 4 is 14, so it takes 2.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
        ++p;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 0x1F for 1 continuation, 0x0F for 2, 0x07 for 3.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    ++p;
    for (int i = 0; i < extra; ++i) {
        const auto c = static_cast<unsigned char>(*p);
        // A bad continuation byte is not consumed, so it is read again as the next lead. A
        // terminating NUL also fails this test, so reading stops at the string's end.
        if ((c & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (c & 0x3F);
        ++p;
    }
    return cp;
}

bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that may not begin a line: it stays with what stands before it.
bool isClosing(char32_t c) {
    switch (c) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0xFF01:
    case 0xFF09: case 0x300D: case 0x300F: case 0x3011: case 0x3009: case 0x300B: case 0x3015: case 0x3017:
    case 0x201D: case 0x2019: case 0xFF05: case 0x30FC: case 0x2026:
    case ',': case '.': case ';': case ':': case '!': case '?': case ')':
        return true;
    default:
        return false;
    }
}

// Punctuation that may not end a line: it stays with what follows it.
bool isOpening(char32_t c) {
    switch (c) {
    case 0xFF08: case 0x300C: case 0x300E: case 0x3010: case 0x3008: case 0x300A: case 0x3014: case 0x3016:
    case 0x201C: case 0x2018:
        return true;
    default:
        return false;
    }
}

// Only these ASCII characters break words; other white space counts as part of a word.
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

} // namespace

WebDocumentContainer::WebDocumentContainer(std::string baseUrl, std::map<std::string, std::string> styleSheets)
    : baseUrl_(std::move(baseUrl)), styleSheets_(std::move(styleSheets)) {}

WebDocumentContainer::~WebDocumentContainer() = default;

std::string WebDocumentContainer::resolve(const std::string& reference) const {
    return WebPageLoader::resolve(baseUrl_, reference);
}

std::vector<std::string> WebDocumentContainer::takeImageRequests() {
    std::vector<std::string> out;
    // Swapping hands out the pending URLs and leaves the queue empty, so each URL is handed out
    // once.
    out.swap(imageRequests_);
    return out;
}

void WebDocumentContainer::setImage(const std::string& url, std::shared_ptr<Image> image) {
    // This replaces the null placeholder left by load_image. The old recording lacks the picture,
    // so it is dropped.
    images_[url] = std::move(image);
    discardDrawing();
}

void WebDocumentContainer::setViewport(Size size) {
    if (size == viewport_) return;
    viewport_ = size;
    discardDrawing();
}

std::optional<std::string> WebDocumentContainer::takeClickedLink() {
    std::optional<std::string> out;
    out.swap(clickedLink_);
    return out;
}

std::shared_ptr<Image> WebDocumentContainer::imageFor(const std::string& src, const char* baseurl) const {
    // Resolved the same way as in load_image, so lookups find the keys stored there.
    const std::string base = baseurl && *baseurl ? WebPageLoader::resolve(baseUrl_, baseurl) : baseUrl_;
    auto it = images_.find(WebPageLoader::resolve(base, src));
    return it == images_.end() ? nullptr : it->second;
}

void WebDocumentContainer::record(WebDisplayList::Piece piece, const Rect& bounds) {
    // The clips in force are stored before each piece, so each piece keeps the clips set around
    // it.
    drawing_.setClips(clips_);
    drawing_.add(std::move(piece), bounds);
}

void WebDocumentContainer::draw(litehtml::document& document, Painter& painter, const Rect& visible) {
    if (!recorded_) {
        // Everything the document draws, wherever it lies.
        drawing_.clear();
        clips_.clear();
        // kFar = 2^28. The rectangle spans 2^29 points around the origin, so litehtml skips
        // nothing while recording.
        constexpr int kFar = 1 << 28;
        const litehtml::position everywhere(-kFar, -kFar, 2 * kFar, 2 * kFar);
        // Drawing callbacks record only while this flag is set; outside this pass they return at
        // once.
        recording_ = true;
        document.draw(0, 0, 0, &everywhere);
        recording_ = false;
        // Clears any clips that set_clip and del_clip calls left unbalanced.
        clips_.clear();
        recorded_ = true;
    }
    // The area litehtml would have been asked to draw: whole points around
    // the visible rectangle.
    const Rect area{std::floor(visible.x), std::floor(visible.y), std::ceil(visible.width) + 1,
                    std::ceil(visible.height) + 1};
    // The visible rectangle is passed as the canvas, so the root background fills exactly what is
    // on screen.
    drawing_.paint(painter, area, visible);
}

void WebDocumentContainer::discardDrawing() {
    recorded_ = false;
    drawing_.clear();
}

litehtml::uint_ptr WebDocumentContainer::create_font(const litehtml::tchar_t*, int size, int weight,
                                                     litehtml::font_style italic, unsigned int decoration,
                                                     litehtml::font_metrics* fm) {
    // The heap address is the handle litehtml passes back to text_width, draw_text and
    // delete_font.
    auto* entry = new FontEntry;
    // A size of 0 or less becomes 16, and 1000 becomes 512.
    const double points = size > 0 ? std::min(double(size), kMaxFontSize) : kDefaultFontSize;
    // Weights of 600 and above use the bold font.
    entry->font = weight >= 600 ? Font::bold(points) : Font::system(points);
    entry->italic = italic == litehtml::fontStyleItalic;
    entry->decoration = decoration;
    double ascent = 0, height = 0, xHeight = 0;
    measureFont(entry->font, ascent, height, xHeight);
    entry->ascent = int(std::lround(ascent));
    // The height is never below the ascent, so the descent is never negative.
    entry->height = std::max(entry->ascent, int(std::ceil(height)));
    entry->descent = entry->height - entry->ascent;
    entry->xHeight = std::max(1, int(std::lround(xHeight)));
    if (fm) {
        fm->ascent = entry->ascent;
        fm->descent = entry->descent;
        fm->height = entry->height;
        fm->x_height = entry->xHeight;
        // draw_spaces is set when the font has any decoration.
        fm->draw_spaces = entry->decoration != 0;
    }
    return reinterpret_cast<litehtml::uint_ptr>(entry);
}

void WebDocumentContainer::delete_font(litehtml::uint_ptr hFont) { delete reinterpret_cast<FontEntry*>(hFont); }

int WebDocumentContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    auto* font = reinterpret_cast<FontEntry*>(hFont);
    // A null handle, null text or empty text has width 0.
    if (!font || !text || !*text) return 0;
    TextStyle style;
    style.font = font->font;
    style.lineBreak = LineBreak::Clip;
    // Measured with the same font and line setting that paintText uses, then rounded to whole
    // points.
    return int(std::lround(TextLayout::make(std::string(text), style, 0)->size().width));
}

void WebDocumentContainer::draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                                     litehtml::web_color color, const litehtml::position& pos) {
    auto* font = reinterpret_cast<FontEntry*>(hFont);
    if (!recording_ || !font || !text || !*text) return;
    WebDisplayList::Text piece;
    piece.text = text;
    piece.font = font->font;
    piece.color = toColor(color);
    piece.origin = {double(pos.x), double(pos.y)};
    // Metrics are copied into the piece, so painting never reads the font handle.
    piece.ascent = font->ascent;
    piece.xHeight = font->xHeight;
    piece.underline = font->decoration & litehtml::font_decoration_underline;
    piece.lineThrough = font->decoration & litehtml::font_decoration_linethrough;
    piece.overline = font->decoration & litehtml::font_decoration_overline;
    record(std::move(piece), toRect(pos));
}

int WebDocumentContainer::pt_to_px(int pt) const { return int(std::lround(pt * 96.0 / 72.0)); }

int WebDocumentContainer::get_default_font_size() const { return kDefaultFontSize; }

const litehtml::tchar_t* WebDocumentContainer::get_default_font_name() const { return "sans-serif"; }

void WebDocumentContainer::draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) {
    if (!recording_) return;
    WebDisplayList::Marker piece;
    piece.box = toRect(marker.pos);
    piece.color = toColor(marker.color);
    if (!marker.image.empty()) {
        piece.shape = WebDisplayList::Marker::Shape::Picture;
        piece.image = imageFor(marker.image, marker.baseurl);
        // A picture that has not arrived yet draws nothing. setImage later discards the recording,
        // so the next draw includes it.
        if (!piece.image) return;
    } else {
        switch (marker.marker_type) {
        case litehtml::list_style_type_circle: piece.shape = WebDisplayList::Marker::Shape::Circle; break;
        case litehtml::list_style_type_disc: piece.shape = WebDisplayList::Marker::Shape::Disc; break;
        case litehtml::list_style_type_square: piece.shape = WebDisplayList::Marker::Shape::Square; break;
        default: return;  // numbered markers come as text
        }
    }
    const Rect bounds = piece.box;
    record(std::move(piece), bounds);
}

void WebDocumentContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    if (!src || !*src) return;
    const std::string base = baseurl && *baseurl ? WebPageLoader::resolve(baseUrl_, baseurl) : baseUrl_;
    const std::string url = WebPageLoader::resolve(base, src);
    // Nothing happens for a URL that cannot be resolved or one already asked for, even if its
    // picture is still missing.
    if (url.empty() || images_.count(url)) return;
    // The null entry marks the URL as requested until setImage fills it.
    images_[url] = nullptr;
    imageRequests_.push_back(url);
}

void WebDocumentContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                          litehtml::size& sz) {
    // A picture that has not arrived measures 0 × 0.
    sz.width = sz.height = 0;
    if (!src || !*src) return;
    if (auto image = imageFor(src, baseurl)) {
        sz.width = int(std::lround(image->size().width));
        sz.height = int(std::lround(image->size().height));
    }
}

void WebDocumentContainer::draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) {
    if (!recording_) return;
    WebDisplayList::Background piece;
    piece.clip = toRect(bg.clip_box);
    // Only the top-left radius is kept, and it is used for every corner.
    piece.radius = bg.border_radius.top_left_x;
    piece.color = toColor(bg.color);
    piece.image = bg.image.empty() ? nullptr : imageFor(bg.image, bg.baseurl.c_str());
    // The picture's place, already in document coordinates.
    piece.tile = {double(bg.position_x), double(bg.position_y), double(bg.image_size.width),
                  double(bg.image_size.height)};
    piece.repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    piece.repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    // The root's background covers the whole canvas, not only its box.
    piece.coversCanvas = bg.is_root;
    // A clear colour with no picture paints nothing, so no piece is recorded.
    if (piece.color.isClear() && !piece.image) return;
    if (bg.is_root) {
        // The root background gets no bounds and is painted for every area, but it still carries
        // the clips in force.
        drawing_.setClips(clips_);
        drawing_.addEverywhere(std::move(piece));
        return;
    }
    const Rect bounds = piece.clip;
    record(std::move(piece), bounds);
}

void WebDocumentContainer::draw_borders(litehtml::uint_ptr, const litehtml::borders& borders,
                                        const litehtml::position& drawPos, bool) {
    if (!recording_) return;
    auto side = [](const litehtml::border& b) {
        WebDisplayList::Borders::Side out;
        out.width = b.width;
        out.color = toColor(b.color);
        // A side is painted only with a positive width, a visible style and nonzero alpha.
        out.shown = b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden &&
                    b.color.alpha > 0;
        return out;
    };
    WebDisplayList::Borders piece;
    piece.box = toRect(drawPos);
    piece.top = side(borders.top);
    piece.right = side(borders.right);
    piece.bottom = side(borders.bottom);
    piece.left = side(borders.left);
    piece.radius = borders.radius.top_left_x;
    // Borders with no side shown are not recorded.
    if (!piece.top.shown && !piece.right.shown && !piece.bottom.shown && !piece.left.shown) return;
    const Rect bounds = piece.box;
    record(std::move(piece), bounds);
}

void WebDocumentContainer::set_caption(const litehtml::tchar_t* caption) {
    // White space runs become one space; none at the ends.
    std::string out;
    bool space = false;
    // Example: "  Hello \n World " becomes "Hello World". Leading white space never sets the flag
    // while out is empty, and trailing white space is followed by no character.
    for (const char* p = caption ? caption : ""; *p; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            space = !out.empty();
        } else {
            if (space) out += ' ';
            space = false;
            out += *p;
        }
    }
    title_ = out;
}

void WebDocumentContainer::set_base_url(const litehtml::tchar_t* base_url) {
    if (!base_url || !*base_url) return;
    const std::string resolved = WebPageLoader::resolve(baseUrl_, base_url);
    // If the base cannot be resolved, the previous base stays.
    if (!resolved.empty()) baseUrl_ = resolved;
}

void WebDocumentContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void WebDocumentContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
    // Only the latest click is kept until takeClickedLink collects it.
    if (url && *url) clickedLink_ = url;
}

void WebDocumentContainer::set_cursor(const litehtml::tchar_t*) {}

void WebDocumentContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // Letters of the Latin alphabet only; CJK text has no case.
    switch (tt) {
    case litehtml::text_transform_uppercase:
        for (auto& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        break;
    case litehtml::text_transform_lowercase:
        for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        break;
    case litehtml::text_transform_capitalize:
        // Only the first byte of the string is changed.
        if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        break;
    default:
        break;
    }
}

void WebDocumentContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url,
                                      litehtml::tstring& baseurl) {
    // A relative sheet base is resolved against the document base, and the reference against that.
    const std::string base = baseurl.empty() ? baseUrl_ : WebPageLoader::resolve(baseUrl_, baseurl);
    const std::string absolute = WebPageLoader::resolve(base, url);
    auto it = styleSheets_.find(absolute);
    if (it == styleSheets_.end()) return;  // not fetched (an @import, or it failed)
    text = it->second;
    // The sheet's own URL becomes its base, so references inside it resolve from where it lives.
    baseurl = absolute;
}

void WebDocumentContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
    // litehtml nests these calls, so the vector works as a stack. Radii are ignored, so every clip
    // is rectangular.
    clips_.push_back(toRect(pos));
}

void WebDocumentContainer::del_clip() {
    if (!clips_.empty()) clips_.pop_back();
}

void WebDocumentContainer::get_client_rect(litehtml::position& client) const {
    client.x = 0;
    client.y = 0;
    // The viewport is rounded to whole points; layout and media queries see the same numbers.
    client.width = int(std::lround(viewport_.width));
    client.height = int(std::lround(viewport_.height));
}

std::shared_ptr<litehtml::element> WebDocumentContainer::create_element(const litehtml::tchar_t*,
                                                                        const litehtml::string_map&,
                                                                        const std::shared_ptr<litehtml::document>&) {
    return nullptr;  // litehtml's own elements; <script> is kept but never run
}

void WebDocumentContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = int(std::lround(viewport_.width));
    media.height = media.device_height = int(std::lround(viewport_.height));
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
}

void WebDocumentContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "zh";
    culture = "CN";
}

void WebDocumentContainer::split_text(const char* text,
                                      const std::function<void(const litehtml::tchar_t*)>& on_word,
                                      const std::function<void(const litehtml::tchar_t*)>& on_space) {
    // What the pending word ends with decides whether the next character starts a new word.
    enum class Tail { None, Other, Cjk, Opening };
    std::string word;
    Tail tail = Tail::None;
    // Sends the pending word, if any, and starts afresh.
    auto flush = [&] {
        if (!word.empty()) on_word(word.c_str());
        word.clear();
        tail = Tail::None;
    };
    const char* p = text ? text : "";
    while (*p) {
        const char* start = p;
        const char32_t c = nextCodePoint(p);
        const std::string bytes(start, size_t(p - start));
        // Each white space character ends the word and is reported by itself.
        if (isSpace(c)) {
            flush();
            on_space(bytes.c_str());
        } else if (isClosing(c)) {
            // Closing punctuation always joins the word before it. After CJK or opening
            // punctuation, the tail is left as it is.
            word += bytes;  // never begins a line
            if (tail == Tail::None) tail = Tail::Other;
        } else if (isOpening(c)) {
            // Opening punctuation starts a new word unless it follows another opening mark. The
            // tail then keeps the next character in the same word.
            if (tail != Tail::Opening) flush();
            word += bytes;
            tail = Tail::Opening;
        } else if (isCjk(c)) {
            // Each CJK character becomes its own word unless it follows opening punctuation.
            if (tail != Tail::Opening) flush();
            word += bytes;
            tail = Tail::Cjk;
        } else {
            // Other characters continue a run, but one right after CJK starts a new word. Example:
            // "中文abc，（好）" gives "中", "文", "abc，", "（好）".
            if (tail == Tail::Cjk) flush();
            word += bytes;
            tail = Tail::Other;
        }
    }
    // Sends the last pending word.
    flush();
}

} // namespace vk
