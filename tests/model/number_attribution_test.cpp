/*
 * Tests NumberAttribution, which turns a phone number or area code into a city name, carrier name
 * and zone code by querying SQLite tables the fixture writes for each test. CountingAttribution
 * overrides PhoneNumberError to count failed lookups, and every case uses a fresh instance so
 * results and counts start empty. The tables show which number forms are recognised, how their
 * prefixes pass through the four tables, and that service numbers get a name without any lookup.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "model/NumberAttribution.h"
#include "support/TestEnvironment.h"

using namespace vk;

namespace {

// Counts the lookups that found nothing.
class CountingAttribution : public NumberAttribution {
public:
    using NumberAttribution::NumberAttribution;
    // Incremented once for each PhoneNumberError call. Every case expects 0 or 1.
    int errors = 0;

protected:
    void PhoneNumberError() override { ++errors; }
};

// A small number-location database with the four tables the lookups use.
void writeLocationDatabase(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    // numbermobile maps a three-digit prefix to a carrier id and mobilenumber maps that id to a
    // name. phonenumberwithcity maps a seven-digit prefix to a city id and citywithnumber maps it
    // to a city and zone. Carrier id 2 has two names, id 0 has a name that must not be read,
    // carrier 9 has no name, and city 42 has no row.
    const char* sql = R"(
        CREATE TABLE numbermobile (uid INTEGER, mobile INTEGER);
        CREATE TABLE mobilenumber (uid INTEGER, mobile TEXT);
        CREATE TABLE phonenumberwithcity (uid INTEGER, city INTEGER);
        CREATE TABLE citywithnumber (uid INTEGER, city TEXT, zone INTEGER);
        INSERT INTO numbermobile VALUES (138, 1), (186, 2), (139, 0), (150, 9);
        INSERT INTO mobilenumber VALUES (1, '中国移动'), (2, '联通旧称'), (2, '中国联通'), (0, '不该读到');
        INSERT INTO phonenumberwithcity VALUES (1380013, 7), (1860755, 9), (1390000, 7), (1500000, 42);
        INSERT INTO citywithnumber VALUES (7, '北京', 10), (8, '上海', 21), (9, '深圳', 755);
    )";
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    // sqlite3_free accepts null, so this is right even when exec succeeded and set no message.
    sqlite3_free(message);
    sqlite3_close(db);
}

} // namespace

class NumberAttributionTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        database = dataRoot / "location.db";
        writeLocationDatabase(database);
    }
    std::filesystem::path database;
};

TEST(NumberAttributionServiceNumbers, NameOnlyTheCarriersServiceNumbers) {
    // Only exact service numbers are named. A neighbouring number, zero, a negative value or a
    // longer number gives nullopt.
    const std::pair<std::int64_t, std::optional<std::string>> cases[] = {
        {10000, "中国电信客服"}, {10001, "中国电信自助服务热线"}, {10010, "中国联通客服"},
        {10011, "中国联通充值"}, {10086, "中国移动客服"},       {10087, std::nullopt},
        {10002, std::nullopt}, {0, std::nullopt},               {-10086, std::nullopt},
        {1008600, std::nullopt},
    };
    for (const auto& [number, name] : cases) EXPECT_EQ(NumberAttribution::publicMobile(number), name) << number;
}

TEST_F(NumberAttributionTest, EachNumberFormIsLookedUpByItsOwnDigits) {
    struct Case {
        const char* number;
        const char* city;
        const char* carrier;
        const char* zone;
        int errors;
    };
    const Case cases[] = {
        // Mobile numbers: carrier by the first three digits, city by seven.
        {"13800138000", "北京", "中国移动", "010", 0},
        {"1380013", "北京", "中国移动", "010", 0},
        {"8613800138000", "北京", "中国移动", "010", 0},
        {"+8613800138000", "北京", "中国移动", "010", 0},
        {"1 (380) 013-8000", "北京", "中国移动", "010", 0},
        {"+86 138-0013-8000", "北京", "中国移动", "010", 0},
        // The last carrier name read stays.
        {"18607551234", "深圳", "中国联通", "0755", 0},
        // Carrier id 0 reads no carrier; the city still comes.
        {"13900001234", "北京", "", "010", 0},
        // A city id without a city row.
        {"15000001234", "", "", "", 1},
        // A seven-digit prefix without a row.
        {"13899999999", "", "中国移动", "", 1},
        // Area codes.
        {"010", "北京", "", "", 0},
        {"0755", "深圳", "", "", 0},
        {"075512345678", "深圳", "", "", 0},
        {"01012345678", "北京", "", "", 0},
        {"0999", "", "", "", 1},
        // Service numbers: a name, no lookup.
        {"10086", "中国移动客服", "", "", 0},
        {"10087", "", "", "", 0},
        // No known form.
        {"138001", "", "", "", 1},
        {"13800138", "", "", "", 1},
        {"138001380", "", "", "", 1},
        {"1380013800", "", "", "", 1},
        {"138001380001234", "", "", "", 1},
        {"23800138000", "", "", "", 1},
        {"1 (380)-013-8000", "", "", "", 1},
        {"+86-138-0013-8000", "", "", "", 1},
        {"1a800138000", "", "", "", 1},
        {"13８00138000", "", "", "", 1},
        {"", "", "", "", 1},
    };
    // A new instance per case, so earlier results and error counts cannot leak into the next case.
    for (const auto& c : cases) {
        CountingAttribution attribution(database);
        attribution.numberAttributionWithNumber(c.number);
        EXPECT_EQ(attribution.cityName(), c.city) << c.number;
        EXPECT_EQ(attribution.mobileName(), c.carrier) << c.number;
        // Zone codes are written with a leading zero (zone 10 gives "010", 755 gives "0755") and
        // come only from mobile lookups; an area code yields a city but no zone.
        EXPECT_EQ(attribution.cityzoneCode(), c.zone) << c.number;
        EXPECT_EQ(attribution.errors, c.errors) << c.number;
    }
}

TEST_F(NumberAttributionTest, AnAreaCodeFindsItsCityWithOrWithoutTheLeadingZero) {
    // "010", "10" and "0010" all find the city with zone 10, so leading zeros do not change the
    // match.
    for (const char* code : {"010", "10", "0010"}) {
        CountingAttribution attribution(database);
        attribution.SelectInfoByCall(code);
        EXPECT_EQ(attribution.cityName(), "北京") << code;
        EXPECT_EQ(attribution.errors, 0) << code;
    }
    CountingAttribution hostile(database);
    // Text that is not only digits finds no city and counts one error.
    hostile.SelectInfoByCall("10 OR 1=1");
    EXPECT_EQ(hostile.cityName(), "");
    EXPECT_EQ(hostile.errors, 1);
}

TEST_F(NumberAttributionTest, InitWithNumberHoldsTheResults) {
    // Runs the lookup at once and returns the instance holding its results.
    NumberAttribution attribution = NumberAttribution::initWithNumber("13800138000", database);
    EXPECT_EQ(attribution.cityName(), "北京");
    EXPECT_EQ(attribution.mobileName(), "中国移动");
    EXPECT_EQ(attribution.cityzoneCode(), "010");
}

TEST_F(NumberAttributionTest, WithoutADatabaseNothingIsFoundAndNoFileIsMade) {
    const auto missing = dataRoot / "absent.db";
    // A database path that does not exist finds nothing for either number form, and looking it up
    // must not create the file.
    CountingAttribution attribution(missing);
    attribution.numberAttributionWithNumber("13800138000");
    attribution.numberAttributionWithNumber("010");
    EXPECT_EQ(attribution.cityName(), "");
    EXPECT_EQ(attribution.mobileName(), "");
    EXPECT_EQ(attribution.cityzoneCode(), "");
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The app ships no location file: the default lookup finds nothing.
    EXPECT_EQ(NumberAttribution::FindDatabase().filename(), "location_Numbercity_citynumber.db");
    EXPECT_EQ(NumberAttribution::initWithNumber("13800138000").cityName(), "");
}
