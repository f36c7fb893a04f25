#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>


namespace vk {

// Typed reads from a JSON object (the app's dictionaries) that tolerate
// absent and null values, and JSON text of objects and arrays. Safe on any
// thread; a value that is not an object reads as empty.
struct DictionaryHelpers {
    using Json = nlohmann::json;
    using OptionalText = std::optional<std::string_view>;

    // True when the object holds a value for the key and it is not null.
    static bool ContainsKey(const Json& dict, std::string_view key);

    // Integers: a number truncated toward zero, a boolean as 1 or 0, a text
    // by its leading decimal integer (after white space and a sign; 0 when it
    // has none); values beyond the type's range saturate. 0 when absent,
    // null, an array or an object.
    static std::int32_t getIntValueWithKey(const Json& dict, std::string_view key);
    static std::int64_t getNSIntegerValueWithKey(const Json& dict, std::string_view key);
    static long long getLongLongValueWithKey(const Json& dict, std::string_view key);

    // Reals: a number, or a text by its leading decimal number; 0 otherwise.
    static float getFloatValueWithKey(const Json& dict, std::string_view key);
    static double getDoubleValueWithKey(const Json& dict, std::string_view key);

    // A number: true when non-zero. A text: true when it begins (after white
    // space, a sign and leading zeros) with Y, y, T, t or a digit 1-9.
    static bool getBoolValueWithKey(const Json& dict, std::string_view key);

    // The value's text: a text unchanged, a number as its decimal text ("1",
    // "2.5"), a boolean as "1"/"0", an array or object as compact JSON;
    // "" when absent or null.
    static std::string getNSStringValueWithKey(const Json& dict, std::string_view key);

    // Pretty-printed JSON text of an object or array; nothing (and a line in
    // the system log) for any other value or one that cannot be written.
    static std::optional<std::string> toJson(const Json& value);

    // The object or array that the text holds; nothing for an absent or blank
    // text, text that is not JSON, or any other JSON value.
    static std::optional<Json> DeserializeWithJsonString(OptionalText text);
};

} // namespace vk
