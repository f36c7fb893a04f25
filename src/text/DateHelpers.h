#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk {

// Dates are seconds since the Unix epoch (as Clock::now()). Texts are in the
// device's time zone (looked up again on each use), always in the Gregorian
// calendar with ASCII digits, so that "yyyy-MM-dd HH:mm:ss" texts read back
// everywhere and read the same in any language.
struct DateHelpers {
    // The date in a date pattern of numeric fields, as Unicode date patterns
    // write them: y (year; "yy" its last two digits), M (month), d (day), H
    // (hour 0-23), m (minute) and s (second), each padded with zeros to its
    // letter count; text in single quotes ('' for a quote) and any other
    // character but a letter as it stands. "" for a date that is not finite
    // or a pattern with any other letter.
    static std::string toString(double date, std::string_view pattern);

    // A "yyyy-MM-dd HH:mm:ss" text (whole text, strict: a date of the
    // calendar and a time that the device's clock shows that day) as a date.
    static std::optional<double> dateWithDateString(std::string_view text);

    // The date's year in the device's time zone.
    static int year(double date);
};

} // namespace vk
