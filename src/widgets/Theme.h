#pragma once

#include <string>

#include "platform/render/Color.h"
#include "platform/render/Font.h"

namespace vk {

// The look every screen shares: the app's colours, the bars' heights, the
// type used by more than one screen, and how money reads. A screen takes
// these from here rather than writing the values out again.
struct Theme {
    // The app's colours, each named for what it paints. A screen takes its
    // colours from here (the platform's named ones, white, black, grey,
    // clear, aside).
    //
    // The primary colour: navigation bars, main buttons, highlighted figures.
    static constexpr const char* kPrimaryHex = "#28a0ec";
    // Secondary and faint text.
    static constexpr const char* kDarkGreyHex = "#666666";
    static constexpr const char* kLightGreyHex = "#999999";
    static Color primary();
    static Color darkGrey();
    static Color lightGrey();
    // Dark body text on white: the share screen's invitation and code.
    static Color darkText();
    // Text that is a link or an alert's button.
    static Color link();
    // Text that catches the eye: the reward a picture ad pays, the letter
    // shown while the contacts' index is dragged.
    static Color emphasis();
    // The title of the app's own alerts.
    static Color alertTitle();
    // The typed number's placeholder on the dial pad.
    static Color placeholderText();

    // Grounds: a plain screen's, a grouped list's and what stands on it;
    // the tab bar's and the feedback form's pale grey.
    static Color screenBackground();
    static Color groupedBackground();
    static Color paleBackground();
    // The login screens' backdrop, a gradient from top to bottom.
    static Color loginBackdropTop();
    static Color loginBackdropBottom();
    // The calling overlay's dark ground.
    static Color callingBackground();

    // The bar of the user's balance and talk time (dial screen, earn and
    // share headers), and the yellow of its figures and login button.
    static Color accountBar();
    static Color accountBarHighlight();
    // The bills screen's accent: its header band and withdraw button.
    static Color billAccent();
    // The two ways of calling in the call sheet.
    static Color freeCall();
    static Color ordinaryCall();

    // Controls: a disabled button's ground and title, a pressed dial key and
    // a pressed sheet button, the code button while it counts down, the
    // sign-in reminder switch while off, an input row's border.
    static Color disabledButton();
    static Color disabledTitle();
    static Color pressedKey();
    static Color pressedSheetButton();
    static Color codeButtonCounting();
    static Color switchOff();
    static Color fieldBorder();

    // Lines: a separator, the call sheet's rule, the sign-in calendar's rule.
    static Color separator();
    static Color sheetRule();
    static Color calendarRule();

    // The page tabs (bills, recharge): their ground, edge lines and the
    // selected title unless the screen sets one.
    static Color pageTabsBackground();
    static Color pageTabsEdge();
    static Color pageTabsSelectedTitle();

    // Dimming behind an alert, the role picker and the call sheet, and the
    // band under a caption over a picture.
    static Color alertDim();
    static Color pickerDim();
    static Color sheetDim();
    static Color captionBand();
    // The modules of a drawn QR code.
    static Color qrModules();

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
