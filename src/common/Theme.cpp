/*
 * Turns the theme's hex constants into colours on each call, and formats money as two-decimal text
 * with yuan and reward suffixes.
 */
#include "common/Theme.h"

#include <cstdio>

#include "common/ColorHelpers.h"

namespace vk {

Color Theme::primary() { return ColorHelpers::colorFromHexCode(kPrimaryHex); }
Color Theme::darkGrey() { return ColorHelpers::colorFromHexCode(kDarkGreyHex); }
Color Theme::lightGrey() { return ColorHelpers::colorFromHexCode(kLightGreyHex); }

std::string Theme::amount(double value) {
    // The null-buffer call only measures, and the second writes its terminator into the string's
    // own trailing null: 12.5 measures 5, giving "12.50".
    const int length = std::snprintf(nullptr, 0, "%.2f", value);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.2f", value);
    return text;
}

std::string Theme::yuan(double value) { return amount(value) + "元"; }

std::string Theme::rewardEarned(double value) { return "+" + yuan(value) + "赏金"; }

} // namespace vk
