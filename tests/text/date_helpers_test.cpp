/*
 * Tests DateHelpers formatting and strict parsing, and StringHelpers::toDateWithTdate, with the
 * process time zone and language pinned. The fixture's SetUp saves the TZ variable and ICU's
 * default locale, then sets Shanghai and zh_CN. TearDown puts both back. setZone and setLocale can
 * switch either one in the middle of a test. Expected texts are worked from kMoment, so every case
 * depends on the zone that is active when it runs.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <unicode/locid.h>

#include "text/DateHelpers.h"
#include "text/StringHelpers.h"

using vk::DateHelpers;
using vk::StringHelpers;

namespace {

// Pins the device's time zone (the TZ variable, as the system reads it) and
// language for one test and restores them.
class DateHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv returns null when TZ is unset, and the optional records that case. TearDown can
        // then unset the variable rather than store an empty value.
        if (const char* zone = std::getenv("TZ")) savedZone_ = zone;
        savedLocale_ = icu::Locale::getDefault();
        setZone("Asia/Shanghai");
        setLocale("zh_CN");
    }
    void TearDown() override {
        if (savedZone_) setenv("TZ", savedZone_->c_str(), 1);
        else unsetenv("TZ");
        // tzset makes the C library reread TZ. Without it, the zone used by the last test would
        // stay in effect.
        tzset();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }
    static void setZone(const char* id) {
        // The overwrite flag 1 replaces any TZ already set.
        setenv("TZ", id, 1);
        tzset();
    }
    static void setLocale(const char* id) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(id), status);
        // ASSERT_TRUE returns only from this helper when it fails, and the calling test continues.
        ASSERT_TRUE(U_SUCCESS(status));
        // The C library's language too, where the system has it.
        std::setlocale(LC_ALL, id);
    }

private:
    std::optional<std::string> savedZone_;
    icu::Locale savedLocale_;
};

constexpr double kMoment = 1700000000; // 2023-11-14 22:13:20 UTC

} // namespace

TEST_F(DateHelpersTest, FormatsInTheDeviceTimeZone) {
    // Shanghai is 8 hours ahead of UTC, so 22:13:20 UTC becomes 06:13:20 on the next day.
    EXPECT_EQ(DateHelpers::toString(kMoment, "yyyy-MM-dd HH:mm:ss"), "2023-11-15 06:13:20");
    // Fractional seconds are cut off, not rounded, so adding 0.999 leaves the text unchanged.
    EXPECT_EQ(DateHelpers::toString(kMoment + 0.999, "yyyy-MM-dd HH:mm:ss"), "2023-11-15 06:13:20");
    EXPECT_EQ(DateHelpers::toString(kMoment, "yyyy-MM-dd'T'HH:mm"), "2023-11-15T06:13");
    EXPECT_EQ(DateHelpers::toString(kMoment, "MM/dd"), "11/15");
    setZone("UTC");
    EXPECT_EQ(DateHelpers::toString(kMoment, "yyyy-MM-dd HH:mm:ss"), "2023-11-14 22:13:20");
    setZone("Pacific/Honolulu");
    // Honolulu is 10 hours behind UTC, so epoch 0 falls at 14:00 on the day before, in the
    // previous year.
    EXPECT_EQ(DateHelpers::toString(0, "yyyy-MM-dd HH:mm:ss"), "1969-12-31 14:00:00");
    EXPECT_EQ(DateHelpers::year(0), 1969);
    // NaN gives an empty string instead of a date.
    EXPECT_EQ(DateHelpers::toString(NAN, "yyyy"), "");
}

TEST_F(DateHelpersTest, DigitsAndYearsStayGregorianAndLatinInAnyLanguage) {
    // These locales default to other calendars or digit sets. The expectations require Gregorian
    // years and ASCII digits for both formatting and parsing.
    for (const char* locale : {"th_TH", "ar_EG", "ja_JP@calendar=japanese", "en_US"}) {
        setLocale(locale);
        EXPECT_EQ(DateHelpers::toString(kMoment, "yyyy-MM-dd HH:mm:ss"), "2023-11-15 06:13:20") << locale;
        EXPECT_EQ(DateHelpers::year(kMoment), 2023) << locale;
        EXPECT_EQ(DateHelpers::dateWithDateString("2023-11-15 06:13:20"), kMoment) << locale;
    }
}

TEST_F(DateHelpersTest, ParsesTheWholeTextStrictly) {
    EXPECT_EQ(DateHelpers::dateWithDateString("2023-11-15 06:13:20"), kMoment);
    // A leap day is accepted, and the value is read in the Shanghai zone.
    EXPECT_EQ(DateHelpers::dateWithDateString("2024-02-29 23:59:59"), 1709222399.0);
    for (const char* bad : {"", "2023-11-15", "2023-11-15 06:13:20 x", "2023-02-30 00:00:00", "2023-13-01 00:00:00",
                            "2023-11-15 25:00:00", "2023/11/15 06:13:20", "garbage"}) {
        // The whole text must match the pattern, and the day, month and hour must exist. Missing
        // or trailing parts, impossible values and other separators all give nullopt.
        EXPECT_EQ(DateHelpers::dateWithDateString(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(StringHelpers::toDateWithTdate("2023-11-15T06:13:20"), kMoment);
    // The separator must be a literal T.
    EXPECT_EQ(StringHelpers::toDateWithTdate("2023-11-15X06:13:20"), std::nullopt);
    // Written and read back through the shared pattern.
    EXPECT_EQ(DateHelpers::dateWithDateString(DateHelpers::toString(kMoment, "yyyy-MM-dd HH:mm:ss")), kMoment);
}

TEST_F(DateHelpersTest, WritesEachNumericFieldPaddedToItsLetterCount) {
    // Single-digit fields make the padding visible: one letter gives no padding, two letters pad
    // to two digits.
    constexpr double kMorning = 1704157385; // 2024-01-02 09:03:05 in Shanghai
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"yyyy年MM月dd日", "2024年01月02日"},
        {"y-M-d H:m:s", "2024-1-2 9:3:5"},
        {"yy/MM/dd", "24/01/02"},
        {"HH:mm", "09:03"},
        {"'at' HH 'o''clock'", "at 09 o'clock"},
        {"''yyyy''", "'2024'"},
        {"MMM d", ""},       // a month's name
        {"EEE HH:mm", ""},   // a weekday's name
        {"hh:mm a", ""},     // a 12-hour clock
    };
    // Quoted text is copied as it stands, and '' produces one apostrophe inside or outside quotes.
    // Name fields (MMM, EEE) and the am/pm marker are not supported and make the whole result
    // empty.
    for (const auto& c : cases) EXPECT_EQ(DateHelpers::toString(kMorning, c.pattern), c.text) << c.pattern;
}

TEST_F(DateHelpersTest, AWallTimeTheClockSkipsIsNoDate) {
    setZone("America/New_York");
    // 2023-03-12: the clock went from 01:59:59 to 03:00:00.
    EXPECT_EQ(DateHelpers::dateWithDateString("2023-03-12 02:30:00"), std::nullopt);
    EXPECT_EQ(DateHelpers::dateWithDateString("2023-03-12 01:59:59"), 1678604399.0);
    // The two accepted times either side of the gap are one second apart as epoch values.
    EXPECT_EQ(DateHelpers::dateWithDateString("2023-03-12 03:00:00"), 1678604400.0);
    EXPECT_EQ(DateHelpers::toString(1678604400, "yyyy-MM-dd HH:mm:ss"), "2023-03-12 03:00:00");
}
