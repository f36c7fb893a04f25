#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vk {

// Names phone numbers: the carriers' service numbers, and the city, area
// code and mobile carrier of a number from a number-location database
// (an SQLite file with the tables numbermobile, mobilenumber,
// phonenumberwithcity and citywithnumber). The app ships no such file; a
// missing file simply gives no results.
class NumberAttribution {
public:
    // The name of a carrier's service number (10086 -> "中国移动客服"); none
    // for any other number.
    static std::optional<std::string> publicMobile(std::int64_t number);

    // Where the number-location database is looked for: the file
    // "location_Numbercity_citynumber.db" in the app's resource folder (the
    // asset folder).
    static std::filesystem::path FindDatabase();

    // Nothing looked up yet; lookups use the given database file.
    NumberAttribution() : NumberAttribution(FindDatabase()) {}
    explicit NumberAttribution(std::filesystem::path database);
    // A NumberAttribution holding the lookup's results for the number.
    static NumberAttribution initWithNumber(std::string_view number, std::filesystem::path database = FindDatabase());
    virtual ~NumberAttribution() = default;

    // The city (or a service number's name), the mobile carrier's name and
    // the area code with its leading "0"; "" when not found.
    const std::string& cityName() const { return cityName_; }
    const std::string& mobileName() const { return mobileName_; }
    const std::string& cityzoneCode() const { return cityzoneCode_; }

    // Looks the number up by its form:
    //   3 characters from "0": area code, the whole number
    //   4 or 12 from "0": area code, characters 1 to 3
    //   5 from "1": service number name
    //   7 or 11 from "1": mobile, by the first 7 and the first 3 digits
    //   11 from "0": area code, the first 3 characters
    //   13 from "861": mobile, after dropping "86"
    //   14 from "+861": mobile, after dropping "+86"
    //   16 as "1 (ddd) ddd-dddd", 17 as "+86 ddd-dddd-dddd": mobile, the
    //   eleven digits
    // Any other number (also one with a character beyond ASCII, or a prefix
    // that is not all digits) calls PhoneNumberError and looks nothing up.
    void numberAttributionWithNumber(std::string_view number);

    // Mobile carrier from the 3-digit prefix, city and area code from the
    // 7-digit prefix.
    void SelectInfoByPhone(std::string_view sevenDigits, std::string_view threeDigits);
    // City by area code, with or without its leading zero.
    void SelectInfoByCall(std::string_view areaCode);

protected:
    // Called when a number has no known form and when a lookup finds no
    // row; does nothing.
    virtual void PhoneNumberError() {}

private:
    std::filesystem::path database_;
    std::string cityName_;
    std::string mobileName_;
    std::string cityzoneCode_;
};

} // namespace vk
