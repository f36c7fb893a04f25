/*
 * Table tests for StringHelpers: trimming and emptiness, containment, decimal text, highlighted
 * runs, date cutting, regular expressions, weighted lengths, number checks, grouping, phone
 * cleaning, HTML stripping and URL query parsing. Many helpers take std::optional. Nullopt behaves
 * like empty or yields empty or nullopt output, as each table's rows show. AttributedString runs
 * are measured in UTF-8 bytes of the source, not in characters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "text/StringHelpers.h"

using namespace std::string_literals;
using vk::AttributedString;
using vk::Color;
using vk::Font;
using vk::StringHelpers;

// Nullopt and text that is only white space, including Unicode spaces and separators, count as
// empty. Trimming removes only the ends.
TEST(StringHelpers, TrimAndEmptyTable) {
    const struct {
        std::optional<std::string> text;
        const char* trimmed;
        bool empty;
    } cases[] = {
        {std::nullopt, "", true},
        {"", "", true},
        {" ", "", true},
        {"\n\t", "", true},
        {"\r\n\v\f", "", true},
        {"\u3000\u00a0\u2028\u0085", "", true}, // ideographic space, no-break space, separators
        {"a", "a", false},
        {"  a  ", "a", false},
        {" a b\t", "a b", false},                // inner white space stays
        {"\u3000中文\n", "中文", false},
        {"\xff ", "\xff", false},                // a broken byte is not white space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringHelpers::isNullOrEmpty(c.text), c.empty) << c.text.value_or("<nil>");
        // trimWithSpaceWithtext takes a plain string, so it is checked only on rows that have
        // text.
        if (c.text) {
            EXPECT_EQ(StringHelpers::trimWithSpaceWithtext(*c.text), c.trimmed) << *c.text;
        }
    }
}

TEST(StringHelpers, ContainsTable) {
    const struct {
        std::optional<std::string> text, part;
        bool contains;
    } cases[] = {
        {"abc", "b", true},      {"abc", "B", false},       {"abc", "abc", true}, {"abc", "abcd", false},
        {"abc", "", false},      {"", "a", false},          {"", "", false},      {std::nullopt, "a", false},
        {"abc", std::nullopt, false}, {"剩余话费", "话费", true},
    };
    // Matching is case-sensitive. An empty or nullopt part is never contained, even in empty text.
    for (const auto& c : cases) {
        EXPECT_EQ(StringHelpers::contains(c.text, c.part), c.contains)
            << c.text.value_or("<nil>") << " / " << c.part.value_or("<nil>");
    }
}

TEST(StringHelpers, ToStringWithIsPlainDecimal) {
    EXPECT_EQ(StringHelpers::toStringWith(0), "0");
    EXPECT_EQ(StringHelpers::toStringWith(1234567), "1234567");
    EXPECT_EQ(StringHelpers::toStringWith(-42), "-42");
    // LLONG_MIN has no positive counterpart in long long. The expected text shows its full
    // magnitude is written.
    EXPECT_EQ(StringHelpers::toStringWith(LLONG_MIN), "-9223372036854775808");
}

// A run is a start byte, a length, a font and a color. In the first row the label is 4 three-byte
// characters plus a colon and a space, giving 14 bytes. The amount is 3 digits plus 2 three-byte
// characters, giving 9 bytes.
TEST(StringHelpers, HighlightedTextTable) {
    const Font bold = Font::bold(15), plain = Font::system(15);
    const Color yellow = Color::rgba(1, 0.9f, 0), white = Color::whiteColor();
    using Run = AttributedString::Run;
    // base is the plain white style and high is the bold yellow highlight.
    auto base = [&](size_t s, size_t n) { return Run{s, n, plain, white}; };
    auto high = [&](size_t s, size_t n) { return Run{s, n, bold, yellow}; };

    const struct {
        const char* name;
        std::optional<std::string> source, target;
        AttributedString expected;
    } cases[] = {
        {"label and amount", "剩余话费: 100分钟", "100分钟",
         {"剩余话费: 100分钟", {base(0, 14), high(14, 9)}}},
        {"upper-case target, lower-case source", "xxabcxx", "ABC", {"xxabcxx", {base(0, 2), high(2, 3), base(5, 2)}}},
        {"upper-case source", "xxABCxx", "abc", {"xxABCxx", {base(0, 2), high(2, 3), base(5, 2)}}},
        {"only the first of two", "ab ab", "ab", {"ab ab", {high(0, 2), base(2, 3)}}},
        {"whole text", "abc", "abc", {"abc", {high(0, 3)}}},
        {"not found", "abc", "x", {"abc", {}}},
        {"empty target", "abc", "", {"abc", {}}},
        {"nil target", "abc", std::nullopt, {"", {}}},
        {"nil source", std::nullopt, "a", {"", {}}},
        {"non-ASCII letters fold", "ÄBC", "äb", {"ÄBC", {high(0, 3), base(3, 1)}}},
        // "İ" lower-cases to a shorter "i": runs stay on the source's own bytes.
        {"case change alters length", "İxY", "y", {"İxY", {base(0, 3), high(3, 1)}}},
    };
    for (const auto& c : cases) {
        // Arguments are the source, the target, then the highlight font and color, then the base
        // font and color. Only the first match is highlighted, case-insensitively. No match or an
        // empty target keeps the text with no runs. A nullopt input gives empty text. Ä and İ are
        // two bytes each, which is why the runs above start at 3.
        EXPECT_EQ(StringHelpers::attributedTextSourceString(c.source, c.target, bold, yellow, plain, white), c.expected)
            << c.name;
    }
}

TEST(StringHelpers, ShortDateAndTDate) {
    EXPECT_EQ(StringHelpers::toShortDateStr("2015-3-1"), "2015-3-1");
    // The cut comes at the first T or space. With neither, the text keeps at most ten characters,
    // so the 12-character row keeps 10.
    EXPECT_EQ(StringHelpers::toShortDateStr("2015-03-01T10:20:30"), "2015-03-01");
    EXPECT_EQ(StringHelpers::toShortDateStr("2015-03-01 10:20:30"), "2015-03-01");
    EXPECT_EQ(StringHelpers::toShortDateStr("Tuesday 2015"), "");          // before the first "T"
    EXPECT_EQ(StringHelpers::toShortDateStr("二〇一五年三月一日星期日"), "二〇一五年三月一日星"); // characters, not bytes
}

TEST(StringHelpers, RegularExpressionTable) {
    // The default replacement is empty. $1 and $2 refer to the groups, so "a1" becomes "1a" and
    // "b2" becomes "2b", and the last 2 stays.
    EXPECT_EQ(StringHelpers::replaceStringWithRegular("a1b22c333", "[0-9]+"), "abc");
    EXPECT_EQ(StringHelpers::replaceStringWithRegular("a1b22", "([a-z])([0-9])", "$2$1"), "1a2b2");
    EXPECT_EQ(StringHelpers::replaceStringWithRegular("电话: 138", "\\d", "*"), "电话: ***");
    // An invalid pattern returns the input unchanged.
    EXPECT_EQ(StringHelpers::replaceStringWithRegular("abc", "("), "abc");   // invalid pattern
    EXPECT_EQ(StringHelpers::replaceStringWithRegular("", ".*", "x"), "");
    // subStringWithRegular returns the first match. With no match or an invalid pattern it returns
    // empty text.
    EXPECT_EQ(StringHelpers::subStringWithRegular("tel 13800138000 ok", "1[0-9]{10}"), "13800138000");
    EXPECT_EQ(StringHelpers::subStringWithRegular("abc", "[0-9]"), "");
    EXPECT_EQ(StringHelpers::subStringWithRegular("abc", "["), "");
    EXPECT_EQ(StringHelpers::subStringWithRegular("", "["), "");
}

TEST(StringHelpers, SubstringBeforeText) {
    // The text before the first occurrence is returned, and true adds the separator itself. A
    // separator that is not found, empty or nullopt gives nullopt.
    EXPECT_EQ(StringHelpers::substringWithStr("key=value=x", "=", false), "key");
    EXPECT_EQ(StringHelpers::substringWithStr("key=value=x", "=", true), "key=");
    EXPECT_EQ(StringHelpers::substringWithStr("abc", "x", true), std::nullopt);
    EXPECT_EQ(StringHelpers::substringWithStr("abc", "", true), std::nullopt);
    EXPECT_EQ(StringHelpers::substringWithStr("abc", std::nullopt, false), std::nullopt);
}

TEST(StringHelpers, WeightedLengthsTable) {
    // Weight 1 per ASCII character, 2 per other character.
    EXPECT_EQ(StringHelpers::subStringWithText("abcdef", 2), "abcd");
    // Characters are kept until the running weight first reaches twice the count. For "abcdef" and
    // 2 the limit 4 is reached at d. For "a中文" and 1 the limit 2 is passed when 中 is added
    // (1+2=3), and 中 is kept.
    EXPECT_EQ(StringHelpers::subStringWithText("中文字符", 2), "中文");
    EXPECT_EQ(StringHelpers::subStringWithText("a中文", 1), "a中");   // weight 3 first reaches 2
    EXPECT_EQ(StringHelpers::subStringWithText("ab", 5), "ab");
    EXPECT_EQ(StringHelpers::subStringWithText("", 3), "");
    // getTextLength is the total weight halved and rounded up.
    EXPECT_EQ(StringHelpers::getTextLength(""), 0u);
    EXPECT_EQ(StringHelpers::getTextLength("abc"), 2u);              // ceil(3 / 2)
    EXPECT_EQ(StringHelpers::getTextLength("中文"), 2u);
    EXPECT_EQ(StringHelpers::getTextLength("a中"), 2u);              // ceil(3 / 2)
}

TEST(StringHelpers, NumberTextsTable) {
    // Only ASCII digits are kept, so the separators, the letters and the trailing non-ASCII digit
    // all go.
    EXPECT_EQ(StringHelpers::ExtractionNumberByString("tel: 138-0013 8000 ext.٣"), "13800138000");
    const struct {
        const char* text;
        bool isInt, isFloat;
    } cases[] = {
        {"42", true, true},       {" -42 ", true, true},  {"+7", true, true},    {"99999999999999999999", true, true},
        {"4.2", false, true},     {".5", false, true},    {"5.", false, true},   {"1e3", false, true},
        {"-1.5E-2", false, true}, {"", false, false},     {" ", false, false},   {"-", false, false},
        {"4a", false, false},     {"1 2", false, false},  {"0x1f", false, false}, {"1e", false, false},
        {"١٢", false, false},
    };
    for (const auto& c : cases) {
        // In every row an integer text is also a float text. Spaces around the text and one sign
        // are allowed, and there is no length limit. A float may start or end with a dot and take
        // an exponent, but the exponent needs digits. Hex and non-ASCII digits are refused.
        EXPECT_EQ(StringHelpers::isIntString(c.text), c.isInt) << c.text;
        EXPECT_EQ(StringHelpers::isFloatString(c.text), c.isFloat) << c.text;
    }
}

TEST(StringHelpers, GroupingTable) {
    // Groups are counted in characters, not bytes, and joined with single spaces. A group size of
    // 0 or less returns the text unchanged.
    EXPECT_EQ(StringHelpers::formatStringSeparatedByNumber("6222020200112233", 4), "6222 0202 0011 2233");
    EXPECT_EQ(StringHelpers::formatStringSeparatedByNumber("12345", 2), "12 34 5");
    EXPECT_EQ(StringHelpers::formatStringSeparatedByNumber("中文字符号", 2), "中文 字符 号");
    EXPECT_EQ(StringHelpers::formatStringSeparatedByNumber("12345", 0), "12345");
    EXPECT_EQ(StringHelpers::formatStringSeparatedByNumber("12345", -1), "12345");
    // Only 11-character text is grouped, as 3, 4 and 4. Other lengths come back as given.
    EXPECT_EQ(StringHelpers::formatStringAsPhoneNumber("13800138000"), "138 0013 8000");
    EXPECT_EQ(StringHelpers::formatStringAsPhoneNumber("1380013800"), "1380013800");
    EXPECT_EQ(StringHelpers::formatStringAsPhoneNumber("138001380001"), "138001380001");
}

TEST(StringHelpers, PhoneNumberCleaningTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"138-0013-8000", "13800138000"},
        {"13800138000", "13800138000"},
        // China's own code goes, with the spaces after it.
        {"+86 137 0000 0000", "13700000000"},
        {"+86-138-0013-8000", "13800138000"},
        {"+8613800138000", "13800138000"},
        {"+86", ""},
        {"+86 ", ""},
        // Any other code stays, "+" and all.
        {"+85212345678", "+85212345678"},
        {"+852-2345-6789", "+85223456789"},
        {"+1 555 0100", "+15550100"},
        {"+44 20 7946 0958", "+442079460958"},
        {"+8", "+8"},
        {"+868", "8"},
        // Only a leading "+86": digits 86 without the plus are the number's own.
        {"86 138", "86138"},
        {"138+86", "138+86"},
        // Other marks are no part of the rule.
        {"(010) 6552.1234", "(010)6552.1234"},
        {"010-6552-1234", "01065521234"},
        {"--", ""},
        {"", ""},
    };
    // Spaces and hyphens are removed everywhere. Then a leading "+86" is dropped, so "+868" keeps
    // only 8, while any other "+" code stays. Brackets and dots are kept.
    for (const auto& [number, cleaned] : cases) EXPECT_EQ(StringHelpers::cleanedPhoneNumber(number), cleaned) << number;
}

TEST(StringHelpers, HtmlToPlainTable) {
    EXPECT_EQ(StringHelpers::stringByConvertingHTMLToPlain("<p>Hello <b>world</b></p>", false), "Hello world");
    // Each "<...>" span is removed, and true also trims the white space around the result.
    EXPECT_EQ(StringHelpers::stringByConvertingHTMLToPlain("  <br>line<br>two<br/>  ", true), "linetwo");
    EXPECT_EQ(StringHelpers::stringByConvertingHTMLToPlain("  <br>a  ", false), "  a  ");
    // A "<" with no ">" after it is kept as text.
    EXPECT_EQ(StringHelpers::stringByConvertingHTMLToPlain("a < b", false), "a < b"); // no ">": nothing removed
    EXPECT_EQ(StringHelpers::stringByConvertingHTMLToPlain("<a href=\"x\">link</a> 中文", true), "link 中文");
    EXPECT_EQ(StringHelpers::stringByConvertingHTMLToPlain("", true), "");
}

TEST(StringHelpers, UrlParametersTable) {
    // Text without "?" has no parameters and gives nullopt.
    EXPECT_EQ(StringHelpers::UrlParametersToDictionary("http://h/p"), std::nullopt);
    // Pairs split on "&". A key with no "=" gets an empty value. A value holding a second "="
    // drops the pair. A later duplicate key overwrites an earlier one. Percent escapes are decoded
    // as UTF-8.
    EXPECT_EQ(StringHelpers::UrlParametersToDictionary("http://h/p?a=1&b&c=%E4%B8%AD%20x&d=e=f&a=2"),
              (nlohmann::json{{"a", "2"}, {"b", ""}, {"c", "中 x"}}));
    // A bare "?" still yields one pair with an empty key and an empty value.
    EXPECT_EQ(StringHelpers::UrlParametersToDictionary("?"), (nlohmann::json{{"", ""}}));
    // An escape that does not decode to text keeps the value as written.
    EXPECT_EQ(StringHelpers::UrlParametersToDictionary("x?v=%FF&w=%zz"), (nlohmann::json{{"v", "%FF"}, {"w", "%zz"}}));
}
