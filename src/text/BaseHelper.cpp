/*
 * Text checks, text measuring and device names; the measuring is handed to TextLayout and the
 * device names to DeviceClass. The integer check first decodes the UTF-8 input into code points,
 * so that white space around the number is recognised even when it is multibyte.
 */
#include "text/BaseHelper.h"

#include <cstdint>
#include <vector>

#include "model/DeviceClass.h"
#include "platform/render/TextLayout.h"

namespace vk {

namespace {

// The code point at `i` (advancing `i`), or U+FFFD for a broken sequence.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
    // 11110xxx is 4; a stray continuation byte gets 0. A bad or truncated sequence advances a
    // single byte, so decoding resumes at the next byte.
    size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The lead byte keeps its payload bits, and each continuation byte shifts in six more. For
    // example, E3 80 80 gives 3, then 0xC0, then 0x3000.
    char32_t cp = n == 1 ? lead : n == 2 ? (lead & 0x1F) : n == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += n;
    return cp;
}

// White space and line breaks, as the text scanner skips them.
bool isWhiteSpaceOrNewline(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }

} // namespace

bool BaseHelper::isPureNumandCharacters(const std::string& text) {
    std::vector<char32_t> chars;
    for (size_t i = 0; i < text.size();) chars.push_back(nextCodePoint(text, i));
    size_t i = 0;
    while (i < chars.size() && isWhiteSpaceOrNewline(chars[i])) ++i;
    // At most one sign is allowed, and at least one digit must follow it: "+" alone fails, and so
    // does "12.5", because the "." is neither a digit nor white space.
    if (i < chars.size() && (chars[i] == '+' || chars[i] == '-')) ++i;
    const size_t digitsStart = i;
    while (i < chars.size() && isAsciiDigit(chars[i])) ++i;
    if (i == digitsStart) return false;
    while (i < chars.size() && isWhiteSpaceOrNewline(chars[i])) ++i;
    return i == chars.size();
}

Size BaseHelper::getSizeWithString(const std::string& text, const Font& font, double width, double height) {
    return TextLayout::measure(text, font, width, height);
}

Size BaseHelper::sizeOfString(const std::string& text, const Font& font) {
    // Empty text gives zero without building a layout.
    if (text.empty()) return {};
    TextStyle style;
    style.font = font;
    style.lineBreak = LineBreak::Clip;
    style.maxLines = 1;
    return TextLayout::make(text, style, 0)->size();
}

std::string BaseHelper::deviceType() { return DeviceClass::name(); }

std::string BaseHelper::deviceTypeFor(const std::string& modelIdentifier) {
    return DeviceClass::nameFor(modelIdentifier);
}

int BaseHelper::inch() { return DeviceClass::inch(); }

int BaseHelper::inchFor(const std::string& modelIdentifier) { return DeviceClass::inchFor(modelIdentifier); }

bool BaseHelper::isValidateMobile(const std::string& text) {
    // The length is counted in bytes, so any non-ASCII character fails either the length test or
    // the digit test.
    if (text.size() != 11 || text[0] != '1') return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string BaseHelper::getStringDefault(const std::string& text, const std::string& backup) {
    return text.empty() ? backup : text;
}

std::string BaseHelper::getErrorDefault(const std::string& text) { return getStringDefault(text, "获取数据失败"); }

} // namespace vk
