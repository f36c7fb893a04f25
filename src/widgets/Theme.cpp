/*
 * Turns the header's named colours into Color values, building a fresh one on every call, and
 * formats money. Colours come from hex codes through ColorHelpers, from 0–1 channel fractions, or
 * from grey levels. The primary and grey hexes are the header's constants, so a change there
 * reaches every caller. The three money functions build on one another: rewardEarned adds to yuan,
 * which adds to amount.
 */
#include "widgets/Theme.h"

#include <cstdio>

#include "platform/ui/TableView.h"
#include "text/ColorHelpers.h"

namespace vk {

Color Theme::primary() { return ColorHelpers::colorFromHexCode(kPrimaryHex); }
Color Theme::darkGrey() { return ColorHelpers::colorFromHexCode(kDarkGreyHex); }
Color Theme::lightGrey() { return ColorHelpers::colorFromHexCode(kLightGreyHex); }
Color Theme::darkText() { return ColorHelpers::colorFromHexCode("#333333"); }
Color Theme::link() { return Color::rgba(0.204f, 0.627f, 0.98f); }
Color Theme::emphasis() { return Color::rgba(1, 0.5f, 0); }
Color Theme::alertTitle() { return Color::white(0.569f); }
Color Theme::placeholderText() { return Color::white(0.433f); }

Color Theme::screenBackground() { return Color::rgba(0.965f, 0.965f, 0.961f, 1); }
// The grouped lists' own ground, so that what stands beside them matches.
Color Theme::groupedBackground() { return TableView::groupedBackgroundColor(); }
Color Theme::paleBackground() { return ColorHelpers::colorFromHexCode("#efefef"); }
Color Theme::loginBackdropTop() { return ColorHelpers::colorFromHexCode("#ffffff"); }
Color Theme::loginBackdropBottom() { return ColorHelpers::colorFromHexCode("#e5f4fd"); }
Color Theme::callingBackground() { return Color::rgba(0.129f, 0.133f, 0.129f, 1); }

Color Theme::accountBar() { return ColorHelpers::colorFromHexCode("#03a9f4"); }
Color Theme::accountBarHighlight() { return ColorHelpers::colorFromHexCode("#faed00"); }
Color Theme::billAccent() { return Color::rgba(0.977f, 0.437f, 0.197f, 1); }
Color Theme::freeCall() { return Color::rgba(0.169f, 0.655f, 0.282f); }
Color Theme::ordinaryCall() { return Color::rgba(0.11f, 0.482f, 0.922f); }

Color Theme::disabledButton() { return Color::white(0.704f); }
Color Theme::disabledTitle() { return Color::white(0.45f); }
Color Theme::pressedKey() { return Color::white(0.9f); }
Color Theme::pressedSheetButton() { return Color::white(0.781f); }
// Channels written as 0–255 over 255 give the fractions that Color::rgba takes elsewhere in this
// file.
Color Theme::codeButtonCounting() { return Color::rgba(230.f / 255, 230.f / 255, 230.f / 255); }
Color Theme::switchOff() { return Color::white(0.868f); }
Color Theme::fieldBorder() { return Color::rgba(221.f / 255, 228.f / 255, 225.f / 255); }

Color Theme::separator() { return Color::white(0.701f); }
Color Theme::sheetRule() { return Color::white(0.705f); }
Color Theme::calendarRule() { return Color::rgba(0.245f, 0.604f, 1.0f); }

Color Theme::pageTabsBackground() { return Color::rgba(249 / 255.f, 248 / 255.f, 247 / 255.f); }
Color Theme::pageTabsEdge() { return Color::white(197 / 255.f, 0.75f); }
Color Theme::pageTabsSelectedTitle() { return Color::rgba(1, 1, 0); }

Color Theme::alertDim() { return Color::rgba(0, 0, 0, 0.5f); }
// These dims are black with an alpha set on top, where alertDim states all four channels directly.
Color Theme::pickerDim() { return Color::black().withAlpha(0.3f); }
Color Theme::sheetDim() { return Color::black().withAlpha(0.6f); }
Color Theme::captionBand() { return Color::rgba(0, 0, 0, 0.4f); }
Color Theme::qrModules() { return Color::rgba(60 / 255.f, 74 / 255.f, 89 / 255.f); }

std::string Theme::amount(double value) {
    // The first snprintf, with a null buffer and size 0, only measures: 12.5 gives 5 for "12.50".
    // A negative result leaves an empty string.
    const int length = std::snprintf(nullptr, 0, "%.2f", value);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    // The size passed includes room for the terminating null, which std::string keeps past its
    // last character, so the five characters fill the string exactly.
    std::snprintf(text.data(), text.size() + 1, "%.2f", value);
    return text;
}

std::string Theme::yuan(double value) { return amount(value) + "元"; }

// Any change to amount's format changes the yuan and reward texts with it.
std::string Theme::rewardEarned(double value) { return "+" + yuan(value) + "赏金"; }

} // namespace vk
