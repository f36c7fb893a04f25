#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vk {

// Where wrapped text may not break, beyond the Unicode line-break rules
// that pango follows (which allow a break between any two Chinese
// characters and between a number and the character after it):
//  - a run of Chinese characters is not broken after its first or before
//    its last character, so no line begins or ends with a lone character
//    cut from its word ("加载失败，点击刷新" wraps as "加载失败，点击" /
//    "刷新", never "加载失败，点击刷" / "新");
//  - a number stays with the Chinese character that follows it, its unit
//    ("3.50元", "5分钟").
// Text laid out by TextLayout follows these rules.
class LineBreakRules {
public:
    // A span of bytes of the text that stays on one line where it fits.
    struct Span {
        size_t start = 0;
        size_t end = 0;  // one past the last byte
        bool operator==(const Span&) const = default;
    };

    // The spans of `utf8` (valid UTF-8) that may not break inside, in order;
    // spans may overlap.
    static std::vector<Span> keepTogether(std::string_view utf8);
};

} // namespace vk
