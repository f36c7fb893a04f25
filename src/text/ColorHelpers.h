#pragma once

#include <string_view>

#include "platform/render/Color.h"

namespace vk {

// Colours from the hex codes the screens use ("#efefef").
struct ColorHelpers {
    // Every "#" is removed wherever it stands; a 3-digit code has each digit
    // doubled; a 6-digit code (also after doubling) gets "ff" appended. The
    // text is then read from its start as one unsigned 32-bit hex number:
    // leading white space skipped, an optional "0x"/"0X", reading stops at
    // the first non-hex character, and a number too large for 32 bits reads
    // as 0xffffffff. The four bytes, most significant first, are red, green,
    // blue and alpha, each divided by 255. A code with no hex digit at its
    // start reads as 0 (clear).
    static Color colorFromHexCode(std::string_view code);
};

} // namespace vk
