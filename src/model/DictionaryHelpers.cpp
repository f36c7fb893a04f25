/*
 * Reads typed values from a JSON object by key, and turns objects and arrays into JSON text and
 * back. Every reader first goes through valueFor, so a value that is not an object, an absent key
 * and a null all give the reader's 0, false or empty result. Texts are read by hand-written
 * scanners for a leading number, using the six C-locale white-space characters, so the process
 * locale never changes a result. Numbers go through saturating casts or json::numberFrom.
 */
#include "model/DictionaryHelpers.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/json/Convert.h"

namespace vk {

namespace {

using Json = nlohmann::json;

// Null is treated as absent here, which is why ContainsKey and every reader handle {"k": null}
// exactly like a missing key.
const Json* valueFor(const Json& dict, std::string_view key) {
    if (!dict.is_object()) return nullptr;
    auto it = dict.find(key);
    if (it == dict.end() || it->is_null()) return nullptr;
    return &*it;
}

bool isNumberSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isNumberDigit(char c) { return c >= '0' && c <= '9'; }

// Compares in long double so a value outside I's range is clamped before it can reach the cast.
// For example, 3e9 read as int32 gives 2147483647.
template <class I>
I saturate(long double value) {
    if (value <= static_cast<long double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (value >= static_cast<long double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// The leading decimal integer of a text, saturated to I.
template <class I>
I leadingInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isNumberSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Accumulate as a negative magnitude: its range holds min() exactly.
    I value = 0;
    bool overflow = false;
    for (; i < s.size() && isNumberDigit(s[i]); ++i) {
        const I digit = static_cast<I>(s[i] - '0');
        if (!overflow) {
            // Refuses the step when value*10 - digit would fall below min(). Integer division
            // rounds toward zero, which for this negative bound gives exactly the smallest value
            // still allowed. Once overflow is set, later digits are consumed but ignored.
            if (value < (std::numeric_limits<I>::min() + digit) / 10) overflow = true;
            else value = static_cast<I>(value * 10 - digit);
        }
    }
    if (overflow) return negative ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
    if (negative) return value;
    // A positive text that reached min() cannot be negated, so it saturates to max(), as with
    // "2147483648" for int32. For example, "  -42abc" stops at "a" and gives -42.
    return value == std::numeric_limits<I>::min() ? std::numeric_limits<I>::max() : static_cast<I>(-value);
}

template <class I>
I integerValue(const Json& dict, std::string_view key) {
    const Json* v = valueFor(dict, key);
    if (!v) return 0;
    // A text goes through the scanner rather than a JSON parse, so "12px" reads as 12 and "abc" as
    // 0.
    if (v->is_string()) return leadingInteger<I>(v->get_ref<const std::string&>());
    switch (v->type()) {
    case Json::value_t::number_integer: return saturate<I>(static_cast<long double>(v->get<std::int64_t>()));
    case Json::value_t::number_unsigned: return saturate<I>(static_cast<long double>(v->get<std::uint64_t>()));
    // Truncates toward zero before saturating, so 3.9 gives 3 and -3.9 gives -3.
    case Json::value_t::number_float: return saturate<I>(std::trunc(static_cast<long double>(v->get<double>())));
    case Json::value_t::boolean: return v->get<bool>() ? 1 : 0;
    default: return 0;
    }
}

// The leading decimal number of a text (sign, digits, fraction, exponent),
// read in the C locale; overflow gives an infinity as strtod does.
double leadingReal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isNumberSpace(s[i])) ++i;
    const std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && isNumberDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isNumberDigit(s[i])) ++i, ++digits;
    }
    // With no digit before or after the point, as in ".", "+" or "e5", the text holds no number.
    if (digits == 0) return 0;
    std::size_t end = i;
    // An exponent counts only when a digit follows its optional sign, so "1e" and "1e+" end the
    // number at "1".
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isNumberDigit(s[j])) {
            while (j < s.size() && isNumberDigit(s[j])) ++j;
            end = j;
        }
    }
    // One C locale is made once and kept, so the decimal point is always '.'. For example, "
    // 1.5e3x" passes "1.5e3" and gives 1500.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string number(s.substr(start, end - start));
    return strtod_l(number.c_str(), nullptr, cLocale);
}

double realValue(const Json& dict, std::string_view key) {
    const Json* v = valueFor(dict, key);
    if (!v) return 0;
    if (v->is_string()) return leadingReal(v->get_ref<const std::string&>());
    auto n = json::numberFrom(*v);
    return n ? n->asDouble() : 0;
}

} // namespace

bool DictionaryHelpers::ContainsKey(const Json& dict, std::string_view key) { return valueFor(dict, key) != nullptr; }

std::int32_t DictionaryHelpers::getIntValueWithKey(const Json& dict, std::string_view key) {
    return integerValue<std::int32_t>(dict, key);
}

std::int64_t DictionaryHelpers::getNSIntegerValueWithKey(const Json& dict, std::string_view key) {
    return integerValue<std::int64_t>(dict, key);
}

long long DictionaryHelpers::getLongLongValueWithKey(const Json& dict, std::string_view key) {
    return integerValue<long long>(dict, key);
}

float DictionaryHelpers::getFloatValueWithKey(const Json& dict, std::string_view key) {
    const double d = realValue(dict, key);
    constexpr double kMax = std::numeric_limits<float>::max();
    // A double beyond float's range maps to the infinity of its sign instead of going through the
    // cast.
    if (d > kMax) return std::numeric_limits<float>::infinity();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

double DictionaryHelpers::getDoubleValueWithKey(const Json& dict, std::string_view key) {
    return realValue(dict, key);
}

bool DictionaryHelpers::getBoolValueWithKey(const Json& dict, std::string_view key) {
    const Json* v = valueFor(dict, key);
    if (!v) return false;
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        std::size_t i = 0;
        while (i < s.size() && isNumberSpace(s[i])) ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && s[i] == '0') ++i;
        if (i >= s.size()) return false;
        const char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    // A value that is not a text goes through json::numberFrom, and only a non-zero number from it
    // gives true.
    auto n = json::numberFrom(*v);
    return n && n->asDouble() != 0;
}

std::string DictionaryHelpers::getNSStringValueWithKey(const Json& dict, std::string_view key) {
    const Json* v = valueFor(dict, key);
    if (!v) return {};
    if (auto text = json::textFrom(*v)) return std::move(*text);
    // Anything json::textFrom cannot turn into text is dumped as compact JSON, but only while its
    // nesting stays within json::kMaxDepth; deeper values give "".
    if (!json::depthWithin(*v, json::kMaxDepth)) return {};
    return json::dumpText(*v);
}

std::optional<std::string> DictionaryHelpers::toJson(const Json& value) {
    if (!value.is_object() && !value.is_array()) {
        log::error("Got an error: JSON text is written only for an object or an array");
        return std::nullopt;
    }
    if (!json::depthWithin(value, json::kMaxDepth)) {
        log::error("Got an error: value nested too deep for JSON text");
        return std::nullopt;
    }
    // nlohmann's dump throws on a string that is not valid UTF-8; the catch turns that into
    // nothing and a log line.
    try {
        return value.dump(2);
    } catch (const std::exception& e) {
        log::error(std::string("Got an error: ") + e.what());
        return std::nullopt;
    }
}

std::optional<DictionaryHelpers::Json> DictionaryHelpers::DeserializeWithJsonString(OptionalText text) {
    if (!text || text->empty()) return std::nullopt;
    auto value = json::parseText(*text);
    // A top-level number, text or boolean parses but is refused, so callers only ever get an
    // object or an array.
    if (!value || !(value->is_object() || value->is_array())) return std::nullopt;
    return value;
}

} // namespace vk
