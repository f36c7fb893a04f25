#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vk::utf8 {

// The byte length of the UTF-8 sequence that starts with `lead` (1 for a
// stray continuation or invalid byte, so that bad input still advances).
inline size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The text cut into characters (code points, each as its UTF-8 bytes). A
// sequence cut short at the end is kept as it is.
inline std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        size_t n = sequenceLength(static_cast<unsigned char>(text[i]));
        if (i + n > text.size()) n = text.size() - i;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

inline size_t length(const std::string& text) { return characters(text).size(); }

// The text without its last character.
inline std::string dropLast(const std::string& text) {
    if (text.empty()) return text;
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return text.substr(0, i);
}

} // namespace vk::utf8
