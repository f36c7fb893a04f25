#pragma once

#include <memory>
#include <string>

#include "platform/render/AttributedString.h"
#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/render/Geometry.h"

typedef struct _PangoContext PangoContext;

typedef struct _cairo cairo_t;

namespace vk {

enum class TextAlignment { Left, Center, Right };
enum class LineBreak { WordWrap, CharWrap, TruncateTail, Clip };

struct TextStyle {
    Font font = Font::system(17);
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Left;
    LineBreak lineBreak = LineBreak::TruncateTail;
    int maxLines = 1;  // 0: as many as the text needs
    bool operator==(const TextStyle&) const = default;
};

// A laid-out piece of text (pango underneath). Layouts are cached by
// (text, runs, style, width), so a label that does not change is not laid out
// again: the process keeps the most recently used, within a count and a
// byte bound.
//
// The text is set in "WenQuanYi Micro Hei" (falling back to the system sans
// family), sizes in points. Wrapping: WordWrap and TruncateTail break between
// words (see LineBreakRules), CharWrap between any characters; TruncateTail ends the last line
// that fits maxLines with an ellipsis, the others drop the lines beyond it.
// With maxLines 1, Clip does not wrap at all (the view cuts the line).
//
// Threads: make, measure and draw layouts on the main thread only; layouts
// and their cache are not meant to be shared with other threads.
class TextLayout {
public:
    // width <= 0: no wrapping.
    static std::shared_ptr<const TextLayout> make(const AttributedString& text, const TextStyle& style, double width);
    static std::shared_ptr<const TextLayout> make(const std::string& text, const TextStyle& style, double width);

    // The size the text covers, in points (not rounded).
    virtual Size size() const = 0;
    virtual int lineCount() const = 0;
    // The width the text was laid out in (<= 0: unwrapped).
    virtual double width() const = 0;
    virtual ~TextLayout() = default;

    // Paints the text with the top-left corner of its box at origin, in the
    // context's user space (Painter::drawText calls this).
    virtual void paint(cairo_t* cr, Point origin, double alpha) const = 0;

    // Bounding size of text wrapped at word boundaries within width x height
    // (0 for either: unlimited), each raised to the next whole point. Text
    // that is empty after trimming white space measures 0 x 0. A height limit
    // keeps the whole lines that fit (at least the first).
    static Size measure(const std::string& text, const Font& font, double width, double height);
    // The height of text wrapped at word boundaries within width (<= 0: no
    // wrapping), with no limit on lines, raised to the next whole point; 0
    // for empty text (white space alone still takes its line).
    static double wrappedHeight(const std::string& text, const Font& font, double width);

    // The cache of layouts: how many it keeps at most, and emptying it.
    static size_t cacheCapacity();
    static void setCacheCapacity(size_t entries);
    static size_t cacheSize();
    // The heap the cached layouts take (an estimate from their text), which
    // stays within kCacheBytes: the layouts used longest ago go first.
    static constexpr size_t kCacheBytes = 4 << 20;
    static size_t cacheBytes();
    static void clearCache();

    // The one pango context every text of the app is laid out in (for code
    // that lays out text itself, such as the web view); main thread only.
    static PangoContext* sharedContext();

    // Starts reading the system's font configuration on a thread of its own,
    // so that the first text need not wait for all of it; the first layout
    // waits for what is left. Main thread only, before any text.
    static void prepareFonts();
};

} // namespace vk
