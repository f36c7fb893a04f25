#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace vk {

// Text of protocols and markup, where only ASCII letters have a case and
// only ASCII white space separates: header values, tag and attribute
// names, links in a page. Other bytes (UTF-8 included) stay as they are.

// `text` with A-Z as a-z.
inline std::string asciiLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// `text` without the white space at either end.
inline std::string asciiTrimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

} // namespace vk
