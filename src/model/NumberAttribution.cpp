/*
 * Sorts a phone number by its length and leading characters, then names a carrier service number
 * from a fixed table or looks up the city, area code and mobile carrier in an SQLite location
 * database. numberAttributionWithNumber picks the form and hands digit prefixes to
 * SelectInfoByPhone or SelectInfoByCall. Each of those opens its own read-only LocationDatabase
 * and closes it on return. The database lookups write cityName_, mobileName_ and cityzoneCode_
 * only when a row supplies a value, so a later lookup on the same object keeps any earlier value
 * it does not overwrite.
 */
#include "model/NumberAttribution.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include <sqlite3.h>

#include "platform/render/AssetCatalog.h"

namespace vk {

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The decimal value of a text of digits; nothing when it is not one.
std::optional<std::int64_t> digitsValue(std::string_view text) {
    // allDigits rejects an empty text and any sign, which from_chars would otherwise take as in
    // "-5". A value too large for int64 fails in from_chars and also gives nothing.
    if (!allDigits(text)) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The integer that the number's leading digits spell (0 without any).
std::int64_t leadingIntegerValue(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // For example, "10086" gives 10086 and "1a234" gives 1. A text that starts with a non-digit,
    // or whose digits overflow int64, gives 0.
    return digitsValue(text.substr(0, digits)).value_or(0);
}

// A read-only connection to the location database, closed on leaving.
class LocationDatabase {
public:
    explicit LocationDatabase(const std::filesystem::path& file) {
        // A failed open can still leave a handle behind, so it is closed and nulled; operator bool
        // then reports the failure.
        if (sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~LocationDatabase() { sqlite3_close(db_); }
    LocationDatabase(const LocationDatabase&) = delete;
    LocationDatabase& operator=(const LocationDatabase&) = delete;

    explicit operator bool() const { return db_ != nullptr; }

    // Runs the query with one bound integer key and hands each row to
    // `row`; stops when `row` answers false.
    template <class Row>
    void select(const char* sql, std::int64_t key, Row&& row) const {
        sqlite3_stmt* statement = nullptr;
        // The key binds to the first placeholder. A failed prepare or bind skips all rows, and
        // finalize runs either way because SQLite accepts a null statement there.
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_bind_int64(statement, 1, key) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                if (!row(statement)) break;
            }
        }
        sqlite3_finalize(statement);
    }

private:
    sqlite3* db_ = nullptr;
};

std::optional<std::string> textColumn(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
    // The text is fetched before the byte count, so the count is that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// The number without the characters at the given positions.
std::string without(std::string_view number, std::initializer_list<std::size_t> positions) {
    std::string kept;
    for (std::size_t i = 0; i < number.size(); ++i) {
        // For example, "1 (555) 123-4567" without positions {1, 2, 6, 7, 11} gives "15551234567".
        if (std::find(positions.begin(), positions.end(), i) == positions.end()) kept += number[i];
    }
    return kept;
}

} // namespace

std::optional<std::string> NumberAttribution::publicMobile(std::int64_t number) {
    static const std::array<std::pair<std::int64_t, const char*>, 5> names{{
        {10000, "中国电信客服"},
        {10001, "中国电信自助服务热线"},
        {10010, "中国联通客服"},
        {10011, "中国联通充值"},
        {10086, "中国移动客服"},
    }};
    for (const auto& [service, name] : names) {
        if (service == number) return std::string(name);
    }
    return std::nullopt;
}

std::filesystem::path NumberAttribution::FindDatabase() {
    return std::filesystem::path(AssetCatalog::shared().directory()) / "location_Numbercity_citynumber.db";
}

NumberAttribution::NumberAttribution(std::filesystem::path database) : database_(std::move(database)) {}

NumberAttribution NumberAttribution::initWithNumber(std::string_view number, std::filesystem::path database) {
    // The object built here is a plain NumberAttribution, so a derived class's PhoneNumberError
    // override never runs for this lookup.
    NumberAttribution attribution(std::move(database));
    attribution.numberAttributionWithNumber(number);
    return attribution;
}

void NumberAttribution::numberAttributionWithNumber(std::string_view number) {
    // A byte with its high bit set belongs to a character beyond ASCII. Rejecting such bytes first
    // makes every length below a count of ASCII characters.
    const bool ascii = std::all_of(number.begin(), number.end(), [](char c) { return (c & 0x80) == 0; });
    const std::size_t length = number.size();
    // The index check lets the tests below look past the end of a short number without going out
    // of range.
    auto at = [&](std::size_t i, char c) { return i < length && number[i] == c; };
    auto mobile = [&](std::string_view eleven) { SelectInfoByPhone(eleven.substr(0, 7), eleven.substr(0, 3)); };

    if (!ascii) {
        PhoneNumberError();
    } else if (length == 3 && at(0, '0')) {
        SelectInfoByCall(number);
    } else if ((length == 4 || length == 12) && at(0, '0')) {
        // For example, "0755" and a 12-character number from "0755" both look up "755".
        SelectInfoByCall(number.substr(1, 3));
    } else if (length == 5 && at(0, '1')) {
        // Unlike the other branches, this one always assigns: an unlisted five-digit number clears
        // cityName_ and does not call PhoneNumberError.
        cityName_ = publicMobile(leadingIntegerValue(number)).value_or("");
    } else if ((length == 7 || length == 11) && at(0, '1')) {
        mobile(number);
    } else if (length == 11 && at(0, '0')) {
        SelectInfoByCall(number.substr(0, 3));
    } else if (length == 13 && at(0, '8') && at(1, '6') && at(2, '1')) {
        // For example, "8613812345678" drops "86" and looks up the prefixes "1381234" and "138".
        mobile(number.substr(2));
    } else if (length == 14 && at(0, '+') && at(1, '8') && at(2, '6') && at(3, '1')) {
        mobile(number.substr(3));
    } else if (length == 16 && at(0, '1') && at(1, ' ') && at(2, '(') && at(6, ')') && at(7, ' ') && at(11, '-')) {
        mobile(without(number, {1, 2, 6, 7, 11}));
    } else if (length == 17 && at(0, '+') && at(1, '8') && at(2, '6') && at(3, ' ') && at(7, '-') && at(12, '-')) {
        mobile(without(number, {0, 1, 2, 3, 7, 12}));
    } else {
        PhoneNumberError();
    }
}

void NumberAttribution::SelectInfoByPhone(std::string_view sevenDigits, std::string_view threeDigits) {
    const auto seven = digitsValue(sevenDigits);
    const auto three = digitsValue(threeDigits);
    if (!seven || !three) {
        PhoneNumberError();
        return;
    }
    LocationDatabase db(database_);
    // A database that fails to open returns without calling PhoneNumberError, so a missing file
    // simply leaves the results as they were.
    if (!db) return;

    // Every row is visited, and each non-null name replaces the previous one, so the last row in
    // rowid order wins. Rows whose mobile is 0 are excluded.
    db.select("SELECT mobilenumber.mobile FROM numbermobile JOIN mobilenumber ON mobilenumber.uid = numbermobile.mobile "
              "WHERE numbermobile.uid = ? AND numbermobile.mobile <> 0 "
              "ORDER BY numbermobile.rowid, mobilenumber.rowid",
              *three, [&](sqlite3_stmt* row) {
                  if (auto name = textColumn(row, 0)) mobileName_ = std::move(*name);
                  return true;
              });

    std::optional<std::int64_t> cityId;
    db.select("SELECT city FROM phonenumberwithcity WHERE uid = ? ORDER BY rowid LIMIT 1", *seven,
              [&](sqlite3_stmt* row) {
                  // Only the first row counts. A NULL city leaves cityId empty, which is reported
                  // as not found, while the carrier name set above stays.
                  if (sqlite3_column_type(row, 0) != SQLITE_NULL) cityId = sqlite3_column_int64(row, 0);
                  return false;
              });
    if (!cityId) {
        PhoneNumberError();
        return;
    }

    bool found = false;
    db.select("SELECT city, zone FROM citywithnumber WHERE uid = ? ORDER BY rowid LIMIT 1", *cityId,
              [&](sqlite3_stmt* row) {
                  found = true;
                  auto city = textColumn(row, 0);
                  // Any row sets found, so a row with a NULL city or zone leaves the fields
                  // unchanged and still reports no error.
                  if (city && sqlite3_column_type(row, 1) != SQLITE_NULL) {
                      cityName_ = std::move(*city);
                      // The stored zone has no leading zero, so one is prefixed: zone 755 becomes
                      // "0755".
                      cityzoneCode_ = "0" + std::to_string(sqlite3_column_int64(row, 1));
                  }
                  return false;
              });
    if (!found) PhoneNumberError();
}

void NumberAttribution::SelectInfoByCall(std::string_view areaCode) {
    // digitsValue drops the leading zero, so "010" and "10" query the same zone, 10.
    const auto zone = digitsValue(areaCode);
    if (!zone) {
        PhoneNumberError();
        return;
    }
    LocationDatabase db(database_);
    if (!db) return;
    bool found = false;
    // Only the first matching row in rowid order names the city.
    db.select("SELECT city FROM citywithnumber WHERE zone = ? ORDER BY rowid LIMIT 1", *zone,
              [&](sqlite3_stmt* row) {
                  found = true;
                  if (auto city = textColumn(row, 0)) cityName_ = std::move(*city);
                  return false;
              });
    if (!found) PhoneNumberError();
}

} // namespace vk
