#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk {

// Dates are seconds since the Unix epoch (as Clock::now()). Texts are in the
// device's time zone and language, always in the Gregorian calendar with
// ASCII digits, so that "yyyy-MM-dd HH:mm:ss" texts read back everywhere.
struct DateHelpers {
    // The date in a Unicode date pattern ("yyyy-MM-dd HH:mm:ss"); "" for a
    // date that is not finite.
    static std::string toString(double date, std::string_view pattern);

    // A "yyyy-MM-dd HH:mm:ss" text (whole text, strict) as a date.
    static std::optional<double> dateWithDateString(std::string_view text);

    // The date's year in the device's time zone.
    static int year(double date);
};

} // namespace vk
