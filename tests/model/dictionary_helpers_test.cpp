/*
 * Tests DictionaryHelpers, which reads JSON objects leniently. ContainsKey treats null like an
 * absent key. Each typed getter turns whatever kind is stored into its own type, falling back to
 * zero, false or empty text. toJson writes only objects and arrays as indented text, and
 * DeserializeWithJsonString parses text back, giving nullopt for anything but an object or array.
 * The getter table pins each conversion to a named row, so a change in one getter shows which
 * stored value it affects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "model/DictionaryHelpers.h"

using Json = nlohmann::json;
using vk::DictionaryHelpers;

TEST(DictionaryHelpers, ContainsKeyIsFalseForAbsentAndNull) {
    // A 0, empty text and an empty array all count as present; only null and absence do not. A
    // dictionary that is not an object has no keys.
    const Json dict = {{"a", 0}, {"n", nullptr}, {"s", ""}, {"arr", Json::array()}};
    EXPECT_TRUE(DictionaryHelpers::ContainsKey(dict, "a"));
    EXPECT_TRUE(DictionaryHelpers::ContainsKey(dict, "s"));
    EXPECT_TRUE(DictionaryHelpers::ContainsKey(dict, "arr"));
    EXPECT_FALSE(DictionaryHelpers::ContainsKey(dict, "n"));
    EXPECT_FALSE(DictionaryHelpers::ContainsKey(dict, "missing"));
    EXPECT_FALSE(DictionaryHelpers::ContainsKey(Json::array({1}), "a"));
    EXPECT_FALSE(DictionaryHelpers::ContainsKey(Json("a"), "a"));
}

// One row per stored value: what each typed getter makes of it.
TEST(DictionaryHelpers, TypedGetterTable) {
    // Columns give the expected results of the int32 getter, both 64-bit getters, the double
    // getter, the bool getter and the string getter.
    const struct {
        const char* name;
        Json value; // discarded: the key is absent
        std::int32_t i32;
        std::int64_t i64;
        double real;
        bool flag;
        const char* text;
    } cases[] = {
        {"absent", Json(Json::value_t::discarded), 0, 0, 0, false, ""},
        {"null", nullptr, 0, 0, 0, false, ""},
        {"int", 1, 1, 1, 1, true, "1"},
        {"zero", 0, 0, 0, 0, false, "0"},
        {"negative", -7, -7, -7, -7, true, "-7"},
        {"real", 2.5, 2, 2, 2.5, true, "2.5"},
        {"negative real", -2.9, -2, -2, -2.9, true, "-2.9"},
        {"true", true, 1, 1, 1, true, "1"},
        {"false", false, 0, 0, 0, false, "0"},
        {"text 1", "1", 1, 1, 1, true, "1"},
        {"padded text", "  42abc", 42, 42, 42, true, "  42abc"},
        {"signed text", "-12.7", -12, -12, -12.7, true, "-12.7"},
        {"plus text", "+3", 3, 3, 3, true, "+3"},
        {"text exponent", "1e3", 1, 1, 1000, true, "1e3"},
        {"text no number", "abc", 0, 0, 0, false, "abc"},
        {"text yes", "Yes", 0, 0, 0, true, "Yes"},
        {"text true", "true", 0, 0, 0, true, "true"},
        {"text no", "no", 0, 0, 0, false, "no"},
        {"text zeros", "  -000t", 0, 0, 0, true, "  -000t"},
        {"text zero", "0", 0, 0, 0, false, "0"},
        {"empty text", "", 0, 0, 0, false, ""},
        {"big int", 5000000000LL, 2147483647, 5000000000LL, 5e9, true, "5000000000"},
        {"big text", "-99999999999999999999", std::numeric_limits<std::int32_t>::min(),
         std::numeric_limits<std::int64_t>::min(), -1e20, true, "-99999999999999999999"},
        {"big real", 1e300, 2147483647, std::numeric_limits<std::int64_t>::max(), 1e300, true, "1e+300"},
        {"array", Json::array({1}), 0, 0, 0, false, "[1]"},
        {"object", Json{{"k", "v"}}, 0, 0, 0, false, "{\"k\":\"v\"}"},
    };
    // Rows show that reals are truncated toward zero (2.5 gives 2, -2.9 gives -2). Text is read up
    // to its first non-number character, so "1e3" is 1 as an integer but 1000 as a double.
    // Out-of-range values saturate: 5e9 becomes 2147483647 in int32. "Yes" and "true" are true
    // although they read as 0.
    for (const auto& c : cases) {
        Json dict = Json::object();
        // For the absent row the key is never stored, so the dictionary stays empty.
        if (!c.value.is_discarded()) dict["k"] = c.value;
        EXPECT_EQ(DictionaryHelpers::getIntValueWithKey(dict, "k"), c.i32) << c.name;
        EXPECT_EQ(DictionaryHelpers::getNSIntegerValueWithKey(dict, "k"), c.i64) << c.name;
        EXPECT_EQ(DictionaryHelpers::getLongLongValueWithKey(dict, "k"), c.i64) << c.name;
        EXPECT_DOUBLE_EQ(DictionaryHelpers::getDoubleValueWithKey(dict, "k"), c.real) << c.name;
        // Expects signed infinity beyond float's range (1e300 gives +inf) and the double narrowed
        // to float otherwise.
        EXPECT_FLOAT_EQ(DictionaryHelpers::getFloatValueWithKey(dict, "k"),
                        std::fabs(c.real) > 3.4e38 ? std::copysign(INFINITY, c.real) : static_cast<float>(c.real))
            << c.name;
        EXPECT_EQ(DictionaryHelpers::getBoolValueWithKey(dict, "k"), c.flag) << c.name;
        // Text is returned as stored, numbers as their JSON text ("1e+300"), bools as "1" or "0",
        // and containers as compact JSON.
        EXPECT_EQ(DictionaryHelpers::getNSStringValueWithKey(dict, "k"), c.text) << c.name;
    }
}

TEST(DictionaryHelpers, RequestRoadReadsResultAndTip) {
    // A result sent as the text "1" reads as 1 and a numeric tip as "5". Nulls give 0 and empty
    // text.
    const Json reply = Json::parse(R"({"result": "1", "tip": 5})");
    EXPECT_EQ(DictionaryHelpers::getIntValueWithKey(reply, "result"), 1);
    EXPECT_EQ(DictionaryHelpers::getNSStringValueWithKey(reply, "tip"), "5");
    const Json nulls = Json::parse(R"({"result": null, "tip": null})");
    EXPECT_EQ(DictionaryHelpers::getIntValueWithKey(nulls, "result"), 0);
    EXPECT_EQ(DictionaryHelpers::getNSStringValueWithKey(nulls, "tip"), "");
}

TEST(DictionaryHelpers, TextOverflowSaturatesAndHugeRealIsInfinite) {
    // "2147483648" clamps to the int32 maximum and "-2147483649" to the minimum, while the 64-bit
    // getter keeps the first exactly. "1e400" overflows a double to infinity. "1e39" fits a double
    // but is infinite as a float.
    const Json dict = {{"i", "2147483648"}, {"n", "-2147483649"}, {"r", "1e400"}, {"f", "1e39"}};
    EXPECT_EQ(DictionaryHelpers::getIntValueWithKey(dict, "i"), 2147483647);
    EXPECT_EQ(DictionaryHelpers::getIntValueWithKey(dict, "n"), -2147483647 - 1);
    EXPECT_EQ(DictionaryHelpers::getNSIntegerValueWithKey(dict, "i"), 2147483648LL);
    EXPECT_TRUE(std::isinf(DictionaryHelpers::getDoubleValueWithKey(dict, "r")));
    EXPECT_TRUE(std::isinf(DictionaryHelpers::getFloatValueWithKey(dict, "f")));
    EXPECT_DOUBLE_EQ(DictionaryHelpers::getDoubleValueWithKey(dict, "f"), 1e39);
}

TEST(DictionaryHelpers, ToJsonWritesObjectsAndArraysOnly) {
    // Output is indented by two spaces and keeps non-ASCII text unescaped. An empty object stays
    // "{}". A scalar, or text that is not valid UTF-8, gives nullopt instead of throwing.
    EXPECT_EQ(DictionaryHelpers::toJson(Json{{"a", 1}}), "{\n  \"a\": 1\n}");
    EXPECT_EQ(DictionaryHelpers::toJson(Json::array({"中"})), "[\n  \"中\"\n]");
    EXPECT_EQ(DictionaryHelpers::toJson(Json::object()), "{}");
    EXPECT_EQ(DictionaryHelpers::toJson(Json(1)), std::nullopt);
    EXPECT_EQ(DictionaryHelpers::toJson(Json{{"bad", std::string("\xff")}}), std::nullopt);
}

TEST(DictionaryHelpers, DeserializeTable) {
    // No text, empty text and whitespace give nullopt, while surrounding spaces are allowed. Valid
    // JSON scalars and strings, truncated text and 5000 open brackets also give nullopt.
    EXPECT_EQ(DictionaryHelpers::DeserializeWithJsonString(std::nullopt), std::nullopt);
    EXPECT_EQ(DictionaryHelpers::DeserializeWithJsonString(""), std::nullopt);
    EXPECT_EQ(DictionaryHelpers::DeserializeWithJsonString(" \n"), std::nullopt);
    EXPECT_EQ(DictionaryHelpers::DeserializeWithJsonString("{\"a\":1}"), (Json{{"a", 1}}));
    EXPECT_EQ(DictionaryHelpers::DeserializeWithJsonString(" [1, \"x\"] "), Json::parse("[1, \"x\"]"));
    EXPECT_EQ(DictionaryHelpers::DeserializeWithJsonString("1"), std::nullopt);
    EXPECT_EQ(DictionaryHelpers::DeserializeWithJsonString("\"text\""), std::nullopt);
    EXPECT_EQ(DictionaryHelpers::DeserializeWithJsonString("{\"a\":"), std::nullopt);
    EXPECT_EQ(DictionaryHelpers::DeserializeWithJsonString(std::string(5000, '[')), std::nullopt);
    // Written and read back.
    const Json value = {{"list", {1, 2.5, "三"}}, {"nested", {{"ok", true}}}};
    // Text from toJson must parse back into the equal value.
    EXPECT_EQ(DictionaryHelpers::DeserializeWithJsonString(*DictionaryHelpers::toJson(value)), value);
}
