#pragma once

#include <string>

#include "platform/render/Color.h"
#include "platform/render/Font.h"

namespace vk {

// The look every screen shares: the app's colours, the bars' heights, the
// type used by more than one screen, and how money reads. A screen takes
// these from here rather than writing the values out again.
struct Theme {
    // The primary colour: navigation bars, main buttons, highlighted figures.
    static constexpr const char* kPrimaryHex = "#28a0ec";
    // Secondary and faint text.
    static constexpr const char* kDarkGreyHex = "#666666";
    static constexpr const char* kLightGreyHex = "#999999";
    static Color primary();
    static Color darkGrey();
    static Color lightGrey();

    // The status bar and the navigation bar together: a screen's content
    // under the bars is this much shorter than the screen.
    static constexpr double kBarsHeight = 64;
    // The tab bar at the bottom of the main screens.
    static constexpr double kTabBarHeight = 49;

    // Type used across screens: body text and button titles, details.
    static constexpr Font kBodyFont = Font::system(15);
    static constexpr Font kDetailFont = Font::system(14);

    // An amount of money with two decimals: "12.50" (rounded half away
    // from zero on the decimal value, as printf's "%.2f" does).
    static std::string amount(double value);
    // The same in yuan: "12.50元".
    static std::string yuan(double value);
    // A reward earned: "+0.50元赏金".
    static std::string rewardEarned(double value);
};

} // namespace vk
