/*
 * Checks date formatting and parsing against the default time zone and locale, which ICU keeps for
 * the whole process. The fixture saves both, pins a zone eight hours ahead of UTC and a Chinese
 * locale, and restores the saved pair afterwards. Formatting drops fractions of a second and keeps
 * Gregorian years and Latin digits whatever the locale's calendar or numbering. Parsing accepts
 * only the complete fixed pattern holding a valid date and time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "common/DateHelpers.h"
#include "common/StringHelpers.h"

using vk::DateHelpers;
using vk::StringHelpers;

namespace {

// Pins the device's time zone and language for one test and restores them.
class DateHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // createDefault returns a copy the fixture owns, and TearDown hands it back through
        // setDefault, which copies it.
        savedZone_.reset(icu::TimeZone::createDefault());
        savedLocale_ = icu::Locale::getDefault();
        setZone("Asia/Shanghai");
        setLocale("zh_CN");
    }
    void TearDown() override {
        icu::TimeZone::setDefault(*savedZone_);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }
    // adoptDefault takes ownership of the newly created zone.
    static void setZone(const char* id) { icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id)); }
    static void setLocale(const char* id) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(id), status);
        // A failure to set the locale stops the test before any date is checked.
        ASSERT_TRUE(U_SUCCESS(status));
    }

private:
    std::unique_ptr<icu::TimeZone> savedZone_;
    icu::Locale savedLocale_;
};

constexpr double kMoment = 1700000000; // 2023-11-14 22:13:20 UTC

} // namespace

TEST_F(DateHelpersTest, FormatsInTheDeviceTimeZone) {
    EXPECT_EQ(DateHelpers::toString(kMoment, "yyyy-MM-dd HH:mm:ss"), "2023-11-15 06:13:20");
    // A fraction of a second is dropped, not rounded up.
    EXPECT_EQ(DateHelpers::toString(kMoment + 0.999, "yyyy-MM-dd HH:mm:ss"), "2023-11-15 06:13:20");
    EXPECT_EQ(DateHelpers::toString(kMoment, "yyyy-MM-dd'T'HH:mm"), "2023-11-15T06:13");
    EXPECT_EQ(DateHelpers::toString(kMoment, "MM/dd"), "11/15");
    setZone("UTC");
    EXPECT_EQ(DateHelpers::toString(kMoment, "yyyy-MM-dd HH:mm:ss"), "2023-11-14 22:13:20");
    setZone("Pacific/Honolulu");
    // Honolulu is ten hours behind UTC, so time 0 falls on the previous day and year() reports the
    // earlier year; NaN formats as an empty string.
    EXPECT_EQ(DateHelpers::toString(0, "yyyy-MM-dd HH:mm:ss"), "1969-12-31 14:00:00");
    EXPECT_EQ(DateHelpers::year(0), 1969);
    EXPECT_EQ(DateHelpers::toString(NAN, "yyyy"), "");
}

TEST_F(DateHelpersTest, DigitsAndYearsStayGregorianAndLatinInAnyLanguage) {
    // Locales with other calendars or digits must change neither the formatted text nor the parsed
    // value.
    for (const char* locale : {"th_TH", "ar_EG", "ja_JP@calendar=japanese", "en_US"}) {
        setLocale(locale);
        EXPECT_EQ(DateHelpers::toString(kMoment, "yyyy-MM-dd HH:mm:ss"), "2023-11-15 06:13:20") << locale;
        EXPECT_EQ(DateHelpers::year(kMoment), 2023) << locale;
        EXPECT_EQ(DateHelpers::dateWithDateString("2023-11-15 06:13:20"), kMoment) << locale;
    }
}

TEST_F(DateHelpersTest, ParsesTheWholeTextStrictly) {
    EXPECT_EQ(DateHelpers::dateWithDateString("2023-11-15 06:13:20"), kMoment);
    // A leap day is accepted, and 1709222399 is its last second in the pinned zone.
    EXPECT_EQ(DateHelpers::dateWithDateString("2024-02-29 23:59:59"), 1709222399.0);
    // The rejected inputs are a missing time, trailing text, an impossible day, month or hour,
    // other separators and plain garbage.
    for (const char* bad : {"", "2023-11-15", "2023-11-15 06:13:20 x", "2023-02-30 00:00:00", "2023-13-01 00:00:00",
                            "2023-11-15 25:00:00", "2023/11/15 06:13:20", "garbage"}) {
        EXPECT_EQ(DateHelpers::dateWithDateString(bad), std::nullopt) << bad;
    }
    // toDateWithTdate reads the same fields with a literal T between the date and the time.
    EXPECT_EQ(StringHelpers::toDateWithTdate("2023-11-15T06:13:20"), kMoment);
    EXPECT_EQ(StringHelpers::toDateWithTdate("2023-11-15X06:13:20"), std::nullopt);
    // Written and read back through the shared pattern.
    EXPECT_EQ(DateHelpers::dateWithDateString(DateHelpers::toString(kMoment, "yyyy-MM-dd HH:mm:ss")), kMoment);
}
