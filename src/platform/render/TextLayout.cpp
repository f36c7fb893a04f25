#include "platform/render/TextLayout.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <unordered_map>

#include "platform/render/LineBreakRules.h"

namespace vk {

namespace {

// One CJK-capable family for all text; fontconfig falls back to the system
// sans family for what it lacks or when it is not installed.
constexpr const char* kLayoutFamily = "WenQuanYi Micro Hei,sans";
constexpr double kLayoutDefaultFontSize = 17;
constexpr double kLayoutMaxFontSize = 512;
constexpr const char* kEllipsis = "\xE2\x80\xA6";

double toPoints(int pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }

// The reading of the system's font configuration that prepareFonts started.
std::shared_future<void>& fontsRead() {
    static std::shared_future<void> reading;
    return reading;
}

// The one pango context all layouts use: its own font map, metrics that do
// not depend on the device scale, and Chinese as the language so that shared
// CJK code points take their simplified Chinese forms.
PangoContext* appContext() {
    static PangoContext* context = [] {
        // The font configuration is read once and whole before the font map
        // exists. A new font map reads it on a thread of its own while this
        // thread goes on calling fontconfig, and two first readings at once
        // corrupt fontconfig's state; read already, the map's reading is a no-op.
        if (fontsRead().valid()) {
            fontsRead().wait();
        } else {
            FcInit();
        }
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        g_object_unref(map);  // the context keeps it
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(c, FALSE);
        pango_context_set_language(c, pango_language_from_string("zh-cn"));
        return c;
    }();
    return context;
}

float cleanChannel(float c) { return std::isfinite(c) ? std::clamp(c, 0.f, 1.f) : 0.f; }

Color cleanColor(Color c) {
    return {cleanChannel(c.red), cleanChannel(c.green), cleanChannel(c.blue), cleanChannel(c.alpha)};
}

Font cleanFont(Font f) {
    if (!std::isfinite(f.size) || f.size <= 0) f.size = kLayoutDefaultFontSize;
    f.size = std::min(f.size, kLayoutMaxFontSize);
    return f;
}

// Bytes that are not UTF-8 (and NULs) become "?", so that byte offsets of
// the runs still point at the same characters.
std::string repairedUtf8(const std::string& text) {
    std::string out = text;
    const char* begin = out.data();
    const char* end = begin + out.size();
    const char* p = begin;
    while (p < end) {
        const gchar* bad = nullptr;
        if (g_utf8_validate(p, end - p, &bad)) break;
        out[size_t(bad - begin)] = '?';
        p = bad + 1;
    }
    return out;
}

// Moves a byte offset back to the start of the character it falls in.
size_t charStart(const std::string& s, size_t i) {
    i = std::min(i, s.size());
    while (i > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

void addColor(PangoAttrList* attrs, Color c, guint start, guint end) {
    auto channel = [](float v) { return guint16(std::lround(v * 65535)); };
    PangoAttribute* fg = pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue));
    // An alpha of 0 reads as "unset" to pango: 1/65535 is as invisible.
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha)));
    fg->start_index = alpha->start_index = start;
    fg->end_index = alpha->end_index = end;
    pango_attr_list_insert(attrs, fg);
    pango_attr_list_insert(attrs, alpha);
}

void addFont(PangoAttrList* attrs, const Font& f, guint start, guint end) {
    PangoAttribute* size = pango_attr_size_new_absolute(int(std::lround(f.size * PANGO_SCALE)));
    PangoAttribute* weight =
        pango_attr_weight_new(f.weight == Font::Weight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    size->start_index = weight->start_index = start;
    size->end_index = weight->end_index = end;
    pango_attr_list_insert(attrs, size);
    pango_attr_list_insert(attrs, weight);
}

bool isBlank(const std::string& text) {
    std::string valid = repairedUtf8(text);
    for (const char* p = valid.data(); p < valid.data() + valid.size(); p = g_utf8_next_char(p))
        if (!g_unichar_isspace(g_utf8_get_char(p))) return false;
    return true;
}

// ---- the layout -----------------------------------------------------------

class PangoTextLayout final : public TextLayout {
public:
    PangoTextLayout(const AttributedString& text, const TextStyle& style, double width);
    ~PangoTextLayout() override { g_object_unref(layout_); }
    PangoTextLayout(const PangoTextLayout&) = delete;
    PangoTextLayout& operator=(const PangoTextLayout&) = delete;

    Size size() const override { return size_; }
    int lineCount() const override { return lines_; }
    double width() const override { return width_; }
    void paint(cairo_t* cr, Point origin, double alpha) const override;

    // The size of the first whole lines that fit in height (at least one).
    Size sizeWithin(double height) const;

private:
    void setText(const std::string& text, const AttributedString& source, const TextStyle& style);
    void measureLines();
    // Kept-together spans (LineBreakRules) unless a line would then be wider
    // than the layout: a word that does not fit a line alone is broken.
    bool keepWords_ = true;

    PangoLayout* layout_;
    double width_;
    double xOffset_ = 0;  // alignment of an unwrapped, clipped line
    int maxLines_;
    int lines_ = 0;       // lines shown
    bool capped_ = false;  // more lines laid out than shown
    Size size_;
};

PangoTextLayout::PangoTextLayout(const AttributedString& source, const TextStyle& style, double width)
    : layout_(pango_layout_new(appContext())), width_(width), maxLines_(std::max(0, style.maxLines)) {
    PangoFontDescription* desc = pango_font_description_from_string(kLayoutFamily);
    pango_font_description_set_absolute_size(desc, style.font.size * PANGO_SCALE);
    pango_font_description_set_weight(
        desc, style.font.weight == Font::Weight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);

    PangoAlignment align = style.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                           : style.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                     : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout_, align);
    bool unwrappedClip = style.lineBreak == LineBreak::Clip && maxLines_ == 1;
    if (width > 0 && !unwrappedClip) {
        pango_layout_set_width(layout_, int(std::min(width * PANGO_SCALE, double(INT32_MAX / 2))));
        pango_layout_set_wrap(layout_, style.lineBreak == LineBreak::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        if (style.lineBreak == LineBreak::TruncateTail && maxLines_ > 0) {
            pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
            pango_layout_set_height(layout_, -maxLines_);  // lines per paragraph
        }
    }

    std::string text = repairedUtf8(source.text);
    setText(text, source, style);
    measureLines();
    if (width > 0 && !unwrappedClip && size_.width > width + 0.01) {
        keepWords_ = false;
        setText(text, source, style);
        measureLines();
    }

    // The line limit of pango's ellipsizing counts per paragraph: a text of
    // several paragraphs is cut after the last line shown and ends in an
    // ellipsis.
    if (capped_ && style.lineBreak == LineBreak::TruncateTail && width > 0) {
        PangoLayoutLine* last = pango_layout_get_line_readonly(layout_, maxLines_ - 1);
        std::string cut = text.substr(0, size_t(last->start_index + last->length));
        while (!cut.empty() && (cut.back() == '\n' || cut.back() == '\r')) cut.pop_back();
        setText(cut + kEllipsis, source, style);
        measureLines();
    }

    if (unwrappedClip && width > 0 && size_.width < width) {
        if (align == PANGO_ALIGN_CENTER) xOffset_ = (width - size_.width) / 2;
        if (align == PANGO_ALIGN_RIGHT) xOffset_ = width - size_.width;
    }
    if (unwrappedClip && width > 0) size_.width = std::min(size_.width, width);
}

void PangoTextLayout::setText(const std::string& text, const AttributedString& source, const TextStyle& style) {
    pango_layout_set_text(layout_, text.data(), int(text.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    addColor(attrs, style.color, 0, guint(text.size()));
    for (const auto& run : source.runs) {
        if (run.start >= text.size() || run.length == 0) continue;
        size_t start = charStart(text, run.start);
        size_t end = run.start + std::min(run.length, text.size() - run.start);
        // Take in the whole of a character cut by the end of the run.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        if (run.font) addFont(attrs, cleanFont(*run.font), guint(start), guint(end));
        if (run.color) addColor(attrs, cleanColor(*run.color), guint(start), guint(end));
    }
    // Break-anywhere wrapping keeps no words together.
    const auto spans = style.lineBreak == LineBreak::CharWrap || !keepWords_ ? std::vector<LineBreakRules::Span>()
                                                                             : LineBreakRules::keepTogether(text);
    for (const auto& span : spans) {
        PangoAttribute* together = pango_attr_allow_breaks_new(FALSE);
        together->start_index = guint(span.start);
        together->end_index = guint(span.end);
        pango_attr_list_insert(attrs, together);
    }
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
}

void PangoTextLayout::measureLines() {
    int total = pango_layout_get_line_count(layout_);
    if (pango_layout_get_character_count(layout_) == 0) {
        lines_ = 0;
        capped_ = false;
        size_ = {};
        return;
    }
    capped_ = maxLines_ > 0 && total > maxLines_;
    lines_ = capped_ ? maxLines_ : total;
    size_ = sizeWithin(0);
}

Size PangoTextLayout::sizeWithin(double height) const {
    if (lines_ == 0) return {};
    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    double width = 0, bottom = 0;
    int index = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        double lineBottom = toPoints(logical.y + logical.height);
        if (index > 0 && height > 0 && lineBottom > height + 1e-6) break;
        width = std::max(width, toPoints(logical.width));
        bottom = lineBottom;
        ++index;
    } while (index < lines_ && pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return {width, bottom};
}

void PangoTextLayout::paint(cairo_t* cr, Point origin, double alpha) const {
    if (lines_ == 0 || alpha <= 0) return;
    cairo_save(cr);
    if (alpha < 1) cairo_push_group(cr);
    if (!capped_) {
        cairo_move_to(cr, origin.x + xOffset_, origin.y);
        pango_cairo_show_layout(cr, layout_);
    } else {
        PangoLayoutIter* it = pango_layout_get_iter(layout_);
        int index = 0;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            double baseline = toPoints(pango_layout_iter_get_baseline(it));
            cairo_move_to(cr, origin.x + xOffset_ + toPoints(logical.x), origin.y + baseline);
            pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(it));
            ++index;
        } while (index < lines_ && pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
    }
    if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

// ---- the cache ------------------------------------------------------------

struct Key {
    AttributedString text;
    TextStyle style;
    double width;
    bool operator==(const Key&) const = default;
};

void mix(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }
void mixFont(size_t& seed, const Font& f) {
    mix(seed, std::hash<double>{}(f.size));
    mix(seed, size_t(f.weight));
}
void mixColor(size_t& seed, const Color& c) {
    for (float v : {c.red, c.green, c.blue, c.alpha}) mix(seed, std::hash<float>{}(v));
}

struct KeyHash {
    size_t operator()(const Key& k) const {
        size_t seed = std::hash<std::string>{}(k.text.text);
        for (const auto& r : k.text.runs) {
            mix(seed, r.start);
            mix(seed, r.length);
            if (r.font) mixFont(seed, *r.font);
            if (r.color) mixColor(seed, *r.color);
        }
        mixFont(seed, k.style.font);
        mixColor(seed, k.style.color);
        mix(seed, size_t(k.style.alignment));
        mix(seed, size_t(k.style.lineBreak));
        mix(seed, size_t(k.style.maxLines));
        mix(seed, std::hash<double>{}(k.width));
        return seed;
    }
};

class LayoutCache {
public:
    std::shared_ptr<const PangoTextLayout> get(Key key) {
        std::lock_guard lock(mutex_);
        if (auto it = map_.find(key); it != map_.end()) {
            order_.splice(order_.begin(), order_, it->second.order);
            return it->second.layout;
        }
        auto layout = std::make_shared<const PangoTextLayout>(key.text, key.style, key.width);
        if (capacity_ == 0) return layout;
        const size_t bytes = estimatedBytes(key);
        auto [it, inserted] = map_.emplace(std::move(key), Value{layout, {}, bytes});
        order_.push_front(&it->first);
        it->second.order = order_.begin();
        bytes_ += bytes;
        trim();
        return layout;
    }

    size_t bytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

    size_t capacity() const {
        std::lock_guard lock(mutex_);
        return capacity_;
    }
    void setCapacity(size_t entries) {
        std::lock_guard lock(mutex_);
        capacity_ = entries;
        trim();
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return map_.size();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        map_.clear();
        order_.clear();
        bytes_ = 0;
    }

private:
    // Oldest last. Keys live in the map; pointers to them stay valid.
    using Order = std::list<const Key*>;
    struct Value {
        std::shared_ptr<const PangoTextLayout> layout;
        Order::iterator order;
        size_t bytes;
    };

    // What a layout and its key take on the heap, about: pango's layout,
    // lines and glyphs of a one-line label take some 2.7 kB for 35 bytes
    // of text.
    static size_t estimatedBytes(const Key& key) { return 1536 + 40 * key.text.text.size(); }

    void trim() {
        while (!order_.empty() && (map_.size() > capacity_ || bytes_ > TextLayout::kCacheBytes)) {
            const Key* oldest = order_.back();
            order_.pop_back();
            auto it = map_.find(*oldest);
            bytes_ -= it->second.bytes;
            map_.erase(it);
        }
    }

    mutable std::mutex mutex_;
    size_t capacity_ = 4096;
    size_t bytes_ = 0;
    std::unordered_map<Key, Value, KeyHash> map_;
    Order order_;
};

LayoutCache& cache() {
    static LayoutCache* c = new LayoutCache();  // lives as long as the process
    return *c;
}

// Keys with NaN would never equal themselves; sizes and colours are made
// sane before they key anything.
Key makeKey(const AttributedString& text, const TextStyle& style, double width) {
    Key key{text, style, std::isfinite(width) && width > 0 ? width : 0};
    key.style.font = cleanFont(style.font);
    key.style.color = cleanColor(style.color);
    key.style.maxLines = std::max(0, style.maxLines);
    for (auto& run : key.text.runs) {
        if (run.font) run.font = cleanFont(*run.font);
        if (run.color) run.color = cleanColor(*run.color);
    }
    return key;
}

// Word-wrapped, as many lines as the text needs: the style of measuring.
TextStyle wrapped(const Font& font) {
    TextStyle style;
    style.font = font;
    style.lineBreak = LineBreak::WordWrap;
    style.maxLines = 0;
    return style;
}

} // namespace

std::shared_ptr<const TextLayout> TextLayout::make(const AttributedString& text, const TextStyle& style, double width) {
    return cache().get(makeKey(text, style, width));
}

std::shared_ptr<const TextLayout> TextLayout::make(const std::string& text, const TextStyle& style, double width) {
    return make(AttributedString{text, {}}, style, width);
}

Size TextLayout::measure(const std::string& text, const Font& font, double width, double height) {
    if (isBlank(text)) return {};
    auto layout = std::static_pointer_cast<const PangoTextLayout>(make(text, wrapped(font), width));
    Size s = layout->sizeWithin(std::isfinite(height) && height > 0 ? height : 0);
    return {std::ceil(s.width), std::ceil(s.height)};
}

double TextLayout::wrappedHeight(const std::string& text, const Font& font, double width) {
    if (text.empty()) return 0;
    return std::ceil(make(text, wrapped(font), width)->size().height);
}

size_t TextLayout::cacheCapacity() { return cache().capacity(); }
size_t TextLayout::cacheBytes() { return cache().bytes(); }
void TextLayout::setCacheCapacity(size_t entries) { cache().setCapacity(entries); }
size_t TextLayout::cacheSize() { return cache().size(); }
void TextLayout::clearCache() { cache().clear(); }

PangoContext* TextLayout::sharedContext() { return appContext(); }

void TextLayout::prepareFonts() {
    if (!fontsRead().valid()) fontsRead() = std::async(std::launch::async, [] { FcInit(); }).share();
}

} // namespace vk
