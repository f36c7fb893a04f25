#pragma once

#include <memory>
#include <string>

#include "platform/render/AttributedString.h"
#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/render/Geometry.h"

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
// (text, style, width), so a label that does not change is not laid out again.
class TextLayout {
public:
    // width <= 0: no wrapping.
    static std::shared_ptr<const TextLayout> make(const AttributedString& text, const TextStyle& style, double width);
    static std::shared_ptr<const TextLayout> make(const std::string& text, const TextStyle& style, double width);

    // The size the text covers, in points (not rounded).
    virtual Size size() const = 0;
    virtual int lineCount() const = 0;
    virtual ~TextLayout() = default;

    // Bounding size of text wrapped at word boundaries within width x height
    // (0 for either: unlimited), each raised to the next whole point.
    static Size measure(const std::string& text, const Font& font, double width, double height);
};

} // namespace vk
