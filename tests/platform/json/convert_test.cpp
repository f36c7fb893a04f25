#include <gtest/gtest.h>

#include <string>

#include "platform/json/Convert.h"

using vk::json::Json;
namespace vj = vk::json;

TEST(JsonConvert, ParseTextRefusesNestingBeyondTheLimitOnly) {
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(vj::parseText(nested(vj::kMaxDepth)));
    std::string why;
    EXPECT_FALSE(vj::parseText(nested(vj::kMaxDepth + 1), &why));
    EXPECT_NE(why.find("deeper"), std::string::npos);
    // Brackets inside texts do not count.
    EXPECT_TRUE(vj::parseText("[\"" + std::string(1000, '[') + "\\\"{\"]"));
}

TEST(JsonConvert, ReasonForMalformedTextDoesNotQuoteIt) {
    std::string why;
    EXPECT_FALSE(vj::parseText("{\"Password\": secret123}", &why));
    EXPECT_EQ(why.find("secret123"), std::string::npos);
    EXPECT_FALSE(why.empty());
}

TEST(JsonConvert, TextReadAsNumberTable) {
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    const Case cases[] = {
        {"0", true, 0},         {" 42 ", true, 42},   {"+7", true, 7},     {"-7", true, -7},
        {"1.5", true, 1.5},     {".5", true, 0.5},    {"5.", true, 5},     {"1e2", true, 100},
        {"-2.5E-1", true, -0.25}, {"", false, 0},     {" ", false, 0},     {"+", false, 0},
        {"-", false, 0},        {".", false, 0},      {"1e", false, 0},    {"--1", false, 0},
        {"+-1", false, 0},      {"1 2", false, 0},    {"0x1A", false, 0},  {"inf", false, 0},
        {"nan", false, 0},      {"1e999", false, 0},  {"١٢", false, 0},    {"12px", false, 0},
    };
    for (const auto& c : cases) {
        auto n = vj::numberFrom(std::string_view(c.text));
        EXPECT_EQ(n.has_value(), c.number) << "\"" << c.text << "\"";
        if (n && c.number) {
            EXPECT_DOUBLE_EQ(n->asDouble(), c.value) << c.text;
        }
    }
}

TEST(JsonConvert, IntegralRangeEdges) {
    using N = vj::Number;
    auto real = [](double d) { N n; n.kind = N::Kind::Real; n.d = d; return n; };
    EXPECT_EQ(vj::toIntegral<std::int32_t>(real(2147483647.9)), 2147483647);
    EXPECT_FALSE(vj::toIntegral<std::int32_t>(real(2147483648.0)));
    EXPECT_EQ(vj::toIntegral<std::int32_t>(real(-2147483648.9)), -2147483647 - 1);
    EXPECT_FALSE(vj::toIntegral<std::int32_t>(real(-2147483649.0)));
    EXPECT_FALSE(vj::toIntegral<std::int64_t>(real(9223372036854775808.0)));
    EXPECT_FALSE(vj::toIntegral<std::uint32_t>(real(-1.0)));
    EXPECT_EQ(vj::toIntegral<std::uint32_t>(real(-0.5)), 0u);
    N big;
    big.kind = N::Kind::Unsigned;
    big.u = 18446744073709551615ULL;
    EXPECT_FALSE(vj::toIntegral<std::int64_t>(big));
    EXPECT_EQ(vj::toIntegral<std::uint64_t>(big), 18446744073709551615ULL);
}

TEST(JsonConvert, NumberTextIsShortestDecimal) {
    EXPECT_EQ(vj::numberText(Json(1)), "1");
    EXPECT_EQ(vj::numberText(Json(-12)), "-12");
    EXPECT_EQ(vj::numberText(Json(18446744073709551615ULL)), "18446744073709551615");
    EXPECT_EQ(vj::numberText(Json(2.5)), "2.5");
    EXPECT_EQ(vj::numberText(Json(0.1)), "0.1");
    EXPECT_EQ(vj::numberText(Json::parse("5.0")), "5");
    EXPECT_EQ(vj::numberText(Json(true)), "1");
    EXPECT_FALSE(vj::numberText(Json("5")));
    EXPECT_FALSE(vj::numberText(Json()));
}
