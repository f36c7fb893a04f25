/*
 * Finds the byte ranges of UTF-8 text that a line breaker should not split: the first two and the
 * last two characters of each run of Han characters, and a number together with the Han character
 * right after it. charsOf() cuts the text into code points with their byte offsets, and
 * keepTogether() scans them once.
 */
#include "platform/render/LineBreakRules.h"

#include <glib.h>

namespace vk {

namespace {

// One character of the text: its code point and its bytes.
struct Char {
    gunichar code;
    size_t start;
    size_t end;
};

std::vector<Char> charsOf(std::string_view text) {
    std::vector<Char> chars;
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* p = begin; p < end;) {
        const char* next = g_utf8_find_next_char(p, end);
        // When no further character start is found, the current one runs to the end of the text.
        if (!next) next = end;
        chars.push_back({g_utf8_get_char_validated(p, next - p), size_t(p - begin), size_t(next - begin)});
        p = next;
    }
    return chars;
}

// A Chinese character that is part of a word (not a punctuation mark).
bool isHan(gunichar c) { return g_unichar_get_script(c) == G_UNICODE_SCRIPT_HAN && g_unichar_isalpha(c); }

bool isDigit(gunichar c) { return c >= '0' && c <= '9'; }

} // namespace

std::vector<LineBreakRules::Span> LineBreakRules::keepTogether(std::string_view utf8) {
    const std::vector<Char> chars = charsOf(utf8);
    std::vector<Span> spans;
    for (size_t i = 0; i < chars.size();) {
        if (isHan(chars[i].code)) {
            size_t end = i;
            while (end < chars.size() && isHan(chars[end].code)) ++end;
            const size_t length = end - i;
            if (length >= 2) {
                // Four Han characters of three bytes each give spans 0..6 and 6..12. Three give
                // 0..6 and 3..9, which overlap. A single one gives none.
                spans.push_back({chars[i].start, chars[i + 1].end});
                if (length > 2) spans.push_back({chars[end - 2].start, chars[end - 1].end});
            }
            i = end;
        } else if (isDigit(chars[i].code)) {
            // Digits with the separators inside the number ("3.50", "1,000").
            size_t end = i + 1;
            // A '.' or ',' joins the number only when a digit follows it, so for "3." followed by
            // a Han character no span is made.
            while (end < chars.size() &&
                   (isDigit(chars[end].code) ||
                    ((chars[end].code == '.' || chars[end].code == ',') && end + 1 < chars.size() &&
                     isDigit(chars[end + 1].code))))
                ++end;
            if (end < chars.size() && isHan(chars[end].code)) spans.push_back({chars[i].start, chars[end].end});
            i = end;
        } else {
            ++i;
        }
    }
    return spans;
}

} // namespace vk
