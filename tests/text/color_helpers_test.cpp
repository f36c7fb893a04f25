#include <gtest/gtest.h>

#include "text/ColorHelpers.h"

using vk::Color;
using vk::ColorHelpers;

namespace {
Color bytes(int r, int g, int b, int a) {
    return Color::rgba(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                       static_cast<float>(a) / 255.0f);
}
} // namespace

TEST(ColorHelpers, HexCodeTable) {
    const Color primary = bytes(0x28, 0xa0, 0xec, 0xff);
    const struct {
        const char* code;
        Color color;
    } cases[] = {
        {"#28a0ec", primary},
        {"#28A0EC", primary},
        {"28a0ec", primary},
        {"##28a0ec", primary},                    // two leading # act like one
        {"#28#a0#ec#", primary},                  // "#" anywhere is removed
        {"#fff", bytes(0xff, 0xff, 0xff, 0xff)},  // three digits doubled
        {"#ffffff", bytes(0xff, 0xff, 0xff, 0xff)},
        {"#03a", bytes(0x00, 0x33, 0xaa, 0xff)},
        {"28a0ec80", bytes(0x28, 0xa0, 0xec, 0x80)}, // eight digits carry alpha
        {"#FF0000", bytes(0xff, 0, 0, 0xff)},
        {"#000000", bytes(0, 0, 0, 0xff)},
        {"1234", bytes(0, 0, 0x12, 0x34)},        // four digits: the number they spell
        {"#12345", bytes(0, 0x01, 0x23, 0x45)},   // five digits likewise
        {"28a0ec80ff", bytes(0xff, 0xff, 0xff, 0xff)}, // over-long: all bits set
        {"123456789abcdef0", bytes(0xff, 0xff, 0xff, 0xff)},
        {"0x28a0ec", bytes(0, 0x28, 0xa0, 0xec)}, // 8 characters: no "ff", prefix skipped
        {"28a0ecZZ", bytes(0, 0x28, 0xa0, 0xec)}, // reading stops at the first non-hex
        {" fff", bytes(0, 0, 0x0f, 0xff)},        // 4 characters; space skipped
        {"", bytes(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorHelpers::colorFromHexCode(c.code), c.color) << c.code;
    }
}

TEST(ColorHelpers, ChannelsAreBytesOver255) {
    const Color c = ColorHelpers::colorFromHexCode("#28a0ec80");
    EXPECT_FLOAT_EQ(c.red, 40.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.green, 160.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.blue, 236.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.alpha, 128.0f / 255.0f);
}
