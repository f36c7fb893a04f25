/*
 * Converts between seconds since the epoch and local wall-clock text. localTime turns a date into
 * calendar fields for toString and year. dateWithDateString parses a fixed numeric layout with
 * readNumber and readLiteral, checks it against the calendar and turns it back through mktime.
 * Both directions call tzset first, so a time zone changed while the app runs is used on the next
 * call.
 */
#include "text/DateHelpers.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace vk {

namespace {

// The device's wall clock at `date` (whole seconds, rounded down), in the
// system's time zone as it stands now.
std::optional<std::tm> localTime(double date) {
    // NaN and infinities have no time_t. Flooring makes -0.5 read as one second before the epoch,
    // not as the epoch itself.
    if (!std::isfinite(date)) return std::nullopt;
    const double seconds = std::floor(date);
    // The range check comes before the cast, since converting an out-of-range double to time_t is
    // undefined.
    if (seconds < double(std::numeric_limits<std::time_t>::min()) ||
        seconds > double(std::numeric_limits<std::time_t>::max()))
        return std::nullopt;
    const auto time = static_cast<std::time_t>(seconds);
    tzset();
    std::tm local{};
    if (!localtime_r(&time, &local)) return std::nullopt;
    return local;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void appendPadded(std::string& out, long value, int width) {
    char digits[32];
    // The width is the letter count: day 5 gives "5" for "d" and "05" for "dd". A value wider than
    // the width is never cut, so "y" gives "2024".
    const int n = std::snprintf(digits, sizeof digits, "%0*ld", width, value);
    if (n > 0) out.append(digits, static_cast<size_t>(n));
}

// Reads 1 to 4 digits at `at` (the fields of "yyyy-MM-dd HH:mm:ss").
bool readNumber(std::string_view text, size_t& at, int& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && at - start < 4 && text[at] >= '0' && text[at] <= '9') value = value * 10 + (text[at++] - '0');
    return at > start;
}

bool readLiteral(std::string_view text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Callers check 1 <= m <= 12 first; kDays is indexed from 0.
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

} // namespace

std::string DateHelpers::toString(double date, std::string_view pattern) {
    const auto local = localTime(date);
    if (!local) return {};
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            // Quoted text; '' is a quote, inside quotes or out.
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            // An unterminated quote copies the rest of the pattern. Example: "'o''clock'" gives
            // "o'clock".
            for (++i; i < pattern.size(); ++i) {
                if (pattern[i] != '\'') {
                    out += pattern[i];
                } else if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                    out += '\'';
                    ++i;
                } else {
                    break;
                }
            }
            ++i;
            continue;
        }
        if (!isLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        size_t count = 1;
        while (i + count < pattern.size() && pattern[i + count] == c) ++count;
        const int width = static_cast<int>(count);
        const long year = long(local->tm_year) + 1900;
        switch (c) {
        // year % 100 keeps two digits: 2005 gives 5, which is padded to "05".
        case 'y': appendPadded(out, count == 2 ? year % 100 : year, width); break;
        case 'M':
            if (count > 2) return {};  // a month's name
            appendPadded(out, local->tm_mon + 1, width);
            break;
        case 'd': appendPadded(out, local->tm_mday, width); break;
        case 'H': appendPadded(out, local->tm_hour, width); break;
        case 'm': appendPadded(out, local->tm_min, width); break;
        case 's': appendPadded(out, local->tm_sec, width); break;
        // Any letter without a case here, such as "a" or "E", empties the whole result instead of
        // being printed.
        default: return {};
        }
        i += count;
    }
    return out;
}

std::optional<double> DateHelpers::dateWithDateString(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    size_t at = 0;
    const bool read = readNumber(text, at, y) && readLiteral(text, at, '-') && readNumber(text, at, mo) &&
                      readLiteral(text, at, '-') && readNumber(text, at, d) && readLiteral(text, at, ' ') &&
                      readNumber(text, at, h) && readLiteral(text, at, ':') && readNumber(text, at, mi) &&
                      readLiteral(text, at, ':') && readNumber(text, at, s);
    // The whole text must be consumed, so a trailing "Z" or fractional seconds fail.
    if (!read || at != text.size()) return std::nullopt;
    // The month is checked before daysInMonth indexes its table. Fields read from digits only
    // cannot be negative, so the time needs only its upper bounds checked.
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) return std::nullopt;
    std::tm wall{};
    wall.tm_year = y - 1900;
    wall.tm_mon = mo - 1;
    wall.tm_mday = d;
    wall.tm_hour = h;
    wall.tm_min = mi;
    wall.tm_sec = s;
    // -1 lets mktime decide whether daylight saving applies to that wall time.
    wall.tm_isdst = -1;
    tzset();
    // The copy is taken before the call because mktime normalises wall in place. Example: 02:30 on
    // a day the clock jumps from 02:00 to 03:00 comes back as 03:30 and is rejected below.
    std::tm asked = wall;
    const std::time_t time = std::mktime(&wall);
    // A time the clock skips that day (moved on by the change) is no time.
    if (wall.tm_year != asked.tm_year || wall.tm_mon != asked.tm_mon || wall.tm_mday != asked.tm_mday ||
        wall.tm_hour != asked.tm_hour || wall.tm_min != asked.tm_min || wall.tm_sec != asked.tm_sec)
        return std::nullopt;
    return double(time);
}

int DateHelpers::year(double date) {
    const auto local = localTime(date);
    // Gives 0 when the date is not finite or lies outside time_t.
    return local ? local->tm_year + 1900 : 0;
}

} // namespace vk
