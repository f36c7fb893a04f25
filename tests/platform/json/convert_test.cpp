/*
 * Tests the vk::json limits and number conversions. parseText gives no value and a reason when
 * nesting passes kMaxDepth, when the value would take far more memory than its text, or when the
 * text is malformed, and the reason never quotes the input. numberFrom reads a whole string as one
 * finite decimal number, toIntegral converts with range checks, and numberText prints the shortest
 * decimal. Memory is measured through resetPeakMemory and the VmRSS and VmHWM lines that statusMb
 * reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/Convert.h"
#include "support/CostlyReplies.h"
#include "support/PeakMemory.h"

using vk::json::Json;
namespace vj = vk::json;

TEST(JsonConvert, ParseTextRefusesNestingBeyondTheLimitOnly) {
    // Depth opening brackets then as many closing ones, so nested(kMaxDepth) sits exactly at the
    // limit.
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(vj::parseText(nested(vj::kMaxDepth)));
    std::string why;
    EXPECT_FALSE(vj::parseText(nested(vj::kMaxDepth + 1), &why));
    EXPECT_NE(why.find("deeper"), std::string::npos);
    // Brackets inside texts do not count.
    EXPECT_TRUE(vj::parseText("[\"" + std::string(1000, '[') + "\\\"{\"]"));
}

// Replies of just under the HTTP client's 8 MB limit: those whose value
// would take many times their size are refused before a value is made;
// plain ones of the same size read. Either way the reading stays within
// 64 MB of memory beyond the text.
TEST(JsonConvert, ParseTextRefusesValuesThatWouldTakeManyTimesTheirText) {
    struct Case {
        const char* name;
        std::string text;
        bool read;
        const char* reason;  // of a refusal
    };
    const std::vector<Case> cases = {
        {"2.7 million empty objects", vk::test::repeatedRowsReply("{}"), false, "objects"},
        {"2.7 million empty arrays", vk::test::repeatedRowsReply("[]"), false, "MB"},
        {"4 million zeros", vk::test::repeatedRowsReply("0"), false, "MB"},
        {"2.7 million empty texts", vk::test::repeatedRowsReply("\"\""), false, "MB"},
        {"a million members of one object", vk::test::manyMembersReply(), false, "MB"},
        {"rows of one short member", vk::test::repeatedRowsReply(R"({"ID":1})", 2u << 20), false, "objects"},
        {"2,000 rows of 4 KB texts", vk::test::plainRowsReply(2000, 4000), true, ""},
        {"10,000 rows of short fields", vk::test::plainRowsReply(10000, 20), true, ""},
        {"one 8 MB text", "{\"tip\":\"" + std::string((8u << 20) - 4096, 'x') + "\"}", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text stays under 8 MB, that is 8u << 20 = 8,388,608 bytes.
        ASSERT_LT(c.text.size(), 8u << 20);
        // When the peak cannot be reset, the memory check below is skipped; it is also skipped
        // under AddressSanitizer.
        const bool measured = vk::test::resetPeakMemory();
        const double before = vk::test::statusMb("VmRSS:");
        std::string why;
        {
            auto value = vj::parseText(c.text, &why);
            EXPECT_EQ(value.has_value(), c.read) << why;
            if (!c.read) {
                EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            }
        }
        if (measured && !vk::test::kAddressSanitizerBuild) {
            // VmHWM is the peak resident set since the reset, so its growth over the VmRSS taken
            // before must stay under 64 MB.
            EXPECT_LT(vk::test::statusMb("VmHWM:") - before, 64) << "peak resident memory growth, MB";
        }
    }
    // Within the limits the value reads, at any size of the text.
    EXPECT_TRUE(vj::parseText(vk::test::repeatedRowsReply("{}", 20000 * 3)));
    EXPECT_TRUE(vj::parseText(vk::test::repeatedRowsReply("0", 512 * 1024)));
}

TEST(JsonConvert, ReasonForMalformedTextDoesNotQuoteIt) {
    std::string why;
    // Unquoted secret123 makes the text malformed; the reason must be non-empty yet must not
    // contain it.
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
    // Surrounding spaces, a leading plus, and a leading or trailing dot are accepted. Refused:
    // empty text, a sign or dot alone, a dangling exponent, doubled signs, an inner space, hex,
    // inf, nan, overflow such as 1e999, non-ASCII digits and trailing units.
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
        // The value is compared only when a number was both expected and returned.
        if (n && c.number) {
            EXPECT_DOUBLE_EQ(n->asDouble(), c.value) << c.text;
        }
    }
}

TEST(JsonConvert, IntegralRangeEdges) {
    using N = vj::Number;
    // Builds a Real Number directly so the double edges can be tested.
    auto real = [](double d) { N n; n.kind = N::Kind::Real; n.d = d; return n; };
    // Conversion truncates toward zero: 2147483647.9 gives INT32_MAX while 2147483648.0 is out,
    // and -2147483648.9 gives INT32_MIN while -2147483649.0 is out.
    EXPECT_EQ(vj::toIntegral<std::int32_t>(real(2147483647.9)), 2147483647);
    EXPECT_FALSE(vj::toIntegral<std::int32_t>(real(2147483648.0)));
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    EXPECT_EQ(vj::toIntegral<std::int32_t>(real(-2147483648.9)), -2147483647 - 1);
    EXPECT_FALSE(vj::toIntegral<std::int32_t>(real(-2147483649.0)));
    // 9223372036854775808.0 is 2^63, one past INT64_MAX.
    EXPECT_FALSE(vj::toIntegral<std::int64_t>(real(9223372036854775808.0)));
    EXPECT_FALSE(vj::toIntegral<std::uint32_t>(real(-1.0)));
    // -0.5 truncates to 0, so it fits uint32 where -1.0 does not.
    EXPECT_EQ(vj::toIntegral<std::uint32_t>(real(-0.5)), 0u);
    N big;
    big.kind = N::Kind::Unsigned;
    // UINT64_MAX fits only the unsigned 64-bit type.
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
    // Parsed 5.0 prints as 5, and true prints as 1, while a string or null gives no text.
    EXPECT_EQ(vj::numberText(Json::parse("5.0")), "5");
    EXPECT_EQ(vj::numberText(Json(true)), "1");
    EXPECT_FALSE(vj::numberText(Json("5")));
    EXPECT_FALSE(vj::numberText(Json()));
}
