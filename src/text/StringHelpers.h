#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/render/AttributedString.h"
#include "platform/render/Color.h"
#include "platform/render/Font.h"

namespace vk {

// A text that may be absent (nil). std::string, literals and
// std::optional<std::string> all convert to it; std::nullopt is absent.
using OptionalText = std::optional<std::string_view>;

// Text helpers over UTF-8 std::string. "Character" below means a Unicode
// code point.
struct StringHelpers {
    // The text without Unicode white space and line separators (space, tab,
    // CR, LF, U+0085, U+00A0, U+3000, ...) at both ends.
    static std::string trimWithSpaceWithtext(std::string_view text);

    // True for an absent text and for one that is empty once trimmed.
    static bool isNullOrEmpty(OptionalText text);

    // Whether `part` occurs in `text` (literal, case-sensitive); false when
    // either is absent or empty.
    static bool contains(OptionalText text, OptionalText part);

    // Decimal text of an integer ("-42").
    static std::string toStringWith(std::int64_t value);

    // `source` with the first occurrence of `target` (letters compared
    // without case) in `font` and `color`, the rest in `baseColor`, all in
    // `baseFont`. Empty when either text is absent; the plain source (no
    // runs) when the target is empty or does not occur.
    static AttributedString attributedTextSourceString(OptionalText source, OptionalText target, const Font& font,
                                                       const Color& color, const Font& baseFont,
                                                       const Color& baseColor);

    // "2015-03-01T10:20:30" -> "2015-03-01": a text of 9 characters or fewer
    // unchanged, else the part before the first "T", or the first 10
    // characters when there is none.
    static std::string toShortDateStr(std::string_view text);

    // Every "T" replaced by " ", then read as "yyyy-MM-dd HH:mm:ss" in the
    // device time zone; seconds since the epoch, nothing when it does not parse.
    static std::optional<double> toDateWithTdate(std::string_view text);

    // Every match of the regular expression replaced by `replacement` ($1 for
    // groups); the text unchanged when it is empty or the pattern is invalid.
    static std::string replaceStringWithRegular(std::string_view text, std::string_view pattern,
                                                std::string_view replacement = {});

    // The first whole match; "" when none or the pattern is invalid; the text
    // itself when it is empty.
    static std::string subStringWithRegular(std::string_view text, std::string_view pattern);

    // The text before the first occurrence of `part`, with `part` appended
    // when `isIncludeStr`; nothing when `part` is absent, empty or not found.
    static std::optional<std::string> substringWithStr(std::string_view text, OptionalText part, bool isIncludeStr);

    // The shortest prefix whose weight (1 per ASCII character, 2 per other)
    // reaches 2 x maxLength, or the whole text.
    static std::string subStringWithText(std::string_view text, int maxLength);

    // Only the ASCII digits of the text.
    static std::string ExtractionNumberByString(std::string_view text);

    // ceil((ASCII characters + 2 x other characters) / 2).
    static std::size_t getTextLength(std::string_view text);

    // Whether the whole text is one integer / one real number (white space
    // around it and a sign allowed).
    static bool isIntString(std::string_view text);
    static bool isFloatString(std::string_view text);

    // A " " before character n, 2n, 3n, ... (counted from 0); the text itself
    // when n <= 0.
    static std::string formatStringSeparatedByNumber(std::string_view text, int n);

    // An 11-character text as "3 4 4" groups ("138 0013 8000"); any other
    // length unchanged.
    static std::string formatStringAsPhoneNumber(std::string_view text);

    // A phone number as the contacts list it and the dial pad takes it:
    // every "-" and " " removed, then a leading "+86" (China's own code)
    // dropped; any other number, with its "+", stays whole.
    static std::string cleanedPhoneNumber(std::string_view number);

    // Removes every tag ("<...>") found from left to right, each tag removed
    // wherever it recurs; then trims white space when `andTrimWhiteSpace`.
    static std::string stringByConvertingHTMLToPlain(std::string_view html, bool andTrimWhiteSpace);

    // The query of an address as a JSON object of texts: the part after the
    // first "?" split at "&", each pair at "="; "key" maps to "", "key=value"
    // to the percent-decoded value. Nothing when there is no "?".
    static std::optional<nlohmann::json> UrlParametersToDictionary(std::string_view text);
};

} // namespace vk
