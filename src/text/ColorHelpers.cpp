/*
 * Turns a colour code of hex digits into a Color: colorFromHexCode brings the digits to eight, and
 * scanHex32 reads them as one number whose four bytes become the channels.
 */
#include "text/ColorHelpers.h"

#include <cstdint>
#include <string>

namespace vk {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::uint32_t scanHex32(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) i += 2;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        const int digit = hexValue(s[i]);
        if (digit < 0) break;
        if (!overflow) {
            value = value * 16 + static_cast<std::uint64_t>(digit);
            // Past 32 bits the value stops growing, but the remaining digits are still consumed.
            // The 64-bit accumulator cannot wrap, because it is at most 0xffffffff before each
            // step.
            if (value > 0xffffffffULL) overflow = true;
        }
    }
    return overflow ? 0xffffffffU : static_cast<std::uint32_t>(value);
}

} // namespace

Color ColorHelpers::colorFromHexCode(std::string_view code) {
    std::string digits;
    digits.reserve(code.size() + 2);
    for (char c : code) {
        if (c != '#') digits.push_back(c);
    }
    // Example: "#abc" becomes "aabbcc", then "aabbccff", which reads as 0xaabbccff: red 0xaa/255 ≈
    // 0.667 and alpha 1. Other lengths pass unchanged, so "1234" reads as 0x00001234, with red and
    // green 0.
    if (digits.size() == 3) {
        digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    }
    if (digits.size() == 6) digits += "ff";

    const std::uint32_t value = scanHex32(digits);
    auto channel = [value](int shift) { return static_cast<float>((value >> shift) & 0xffU) / 255.0f; };
    return Color::rgba(channel(24), channel(16), channel(8), channel(0));
}

} // namespace vk
