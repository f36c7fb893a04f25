/*
 * Formats and parses dates as ICU text in the device's language and time zone, with the Gregorian
 * calendar and Latin digits forced. Formatting and parsing each use their own process-wide
 * formatter behind a mutex. Each formatter is rebuilt when the locale changes and is pointed at
 * the current time zone on every call. The year comes from a fresh calendar each time. Dates cross
 * into ICU as milliseconds: seconds are multiplied by 1000 going in and divided coming out.
 */
#include "common/DateHelpers.h"

#include <cmath>
#include <memory>
#include <mutex>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace vk {

namespace {

constexpr const char* kDateTimePattern = "yyyy-MM-dd HH:mm:ss";

// The device's language, with the Gregorian calendar and Latin digits.
icu::Locale deviceLocale() {
    icu::Locale locale = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", "gregorian", status);
    // ICU calls do nothing while the status holds an error, so the status is reset to let the
    // numbers keyword be set even if the calendar keyword failed.
    status = U_ZERO_ERROR;
    locale.setKeywordValue("numbers", "latn", status);
    return locale;
}

icu::UnicodeString unicode(std::string_view s) {
    // ICU strings are UTF-16 and count in int32_t, hence the conversion and the cast of the
    // length.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// One formatter shared by the process, made on first use (and again when
// the device's language changes); the device's time zone is looked up again
// on each use.
struct SharedFormatter {
    std::mutex mutex;
    std::unique_ptr<icu::SimpleDateFormat> format;
    icu::Locale locale;

    icu::SimpleDateFormat* get(const icu::UnicodeString& pattern) {
        const icu::Locale current = deviceLocale();
        // A new locale rebuilds the formatter; otherwise only the pattern is swapped, since
        // callers pass different patterns. If building fails, the old formatter stays and nullptr
        // is returned.
        if (!format || current != locale) {
            UErrorCode status = U_ZERO_ERROR;
            auto made = std::make_unique<icu::SimpleDateFormat>(pattern, current, status);
            if (U_FAILURE(status)) return nullptr;
            format = std::move(made);
            locale = current;
        } else {
            format->applyPattern(pattern);
        }
        // adoptTimeZone takes ownership of the fresh zone, so a change of the device's zone shows
        // on the next call.
        format->adoptTimeZone(icu::TimeZone::createDefault());
        return format.get();
    }
};

SharedFormatter& displayFormatter() {
    static SharedFormatter shared;
    return shared;
}

// Kept apart from the display formatter, so making it strict and fixing its pattern never affects
// formatting.
SharedFormatter& parseFormatter() {
    static SharedFormatter shared;
    return shared;
}

} // namespace

std::string DateHelpers::toString(double date, std::string_view pattern) {
    if (!std::isfinite(date)) return {};
    auto& shared = displayFormatter();
    std::lock_guard lock(shared.mutex);
    auto* format = shared.get(unicode(pattern));
    if (!format) return {};
    icu::UnicodeString text;
    // For example, 1.5 seconds becomes 1500 ICU milliseconds.
    format->format(date * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<double> DateHelpers::dateWithDateString(std::string_view text) {
    const icu::UnicodeString input = unicode(text);
    auto& shared = parseFormatter();
    std::lock_guard lock(shared.mutex);
    auto* format = shared.get(icu::UnicodeString(kDateTimePattern));
    if (!format) return std::nullopt;
    format->setLenient(false);
    icu::ParsePosition position(0);
    const UDate date = format->parse(input, position);
    // Rejects both parse errors and trailing text: "2020-01-02 03:04:05x" stops before the end and
    // yields nullopt.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return date / 1000.0;
}

int DateHelpers::year(double date) {
    // A non-finite date gives 0, the same answer as an ICU failure.
    if (!std::isfinite(date)) return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::TimeZone::createDefault(),
                                                                          deviceLocale(), status));
    if (U_FAILURE(status)) return 0;
    calendar->setTime(date * 1000.0, status);
    const int32_t year = calendar->get(UCAL_YEAR, status);
    return U_FAILURE(status) ? 0 : year;
}

} // namespace vk
