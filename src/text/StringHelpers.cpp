/*
 * Provides text utilities that work on code points over UTF-8 bytes. nextChar and charStarts step
 * through the bytes, so trimming, cutting and grouping never split a multi-byte character.
 * lowerCase keeps a byte map, so a caseless match can be placed back in the source. The
 * regular-expression helpers convert to ICU's UTF-16 strings and back. Ill-formed bytes count as
 * one character each and are kept as they are.
 */
#include "text/StringHelpers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "platform/json/Convert.h"
#include "platform/net/Url.h"
#include "text/DateHelpers.h"

namespace vk {

namespace {

// The code point at byte `i` (or -1 for an ill-formed byte, which then
// counts as one character); `i` moves past it.
UChar32 nextChar(std::string_view s, std::size_t& i) {
    // The window stops U8_NEXT from reading past the view. Callers keep i < s.size(), so the
    // window is at least 1, and U8_NEXT always advances j, so loops over nextChar end.
    const auto window = static_cast<int32_t>(std::min<std::size_t>(s.size() - i, 4));
    const auto* p = reinterpret_cast<const uint8_t*>(s.data() + i);
    int32_t j = 0;
    UChar32 c = 0;
    U8_NEXT(p, j, window, c);
    i += static_cast<std::size_t>(j);
    return c;
}

// Byte offsets where each character starts, plus s.size() at the end.
std::vector<std::size_t> charStarts(std::string_view s) {
    // Example: "aé" (1 + 2 bytes) gives {0, 1, 3}. The character count is size() - 1, and the last
    // entry gives each character's length as starts[k + 1] - starts[k].
    std::vector<std::size_t> starts;
    starts.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size();) {
        starts.push_back(i);
        nextChar(s, i);
    }
    starts.push_back(s.size());
    return starts;
}

bool isTrimmable(UChar32 c) {
    if (c < 0) return false;
    // Tab, LF, VT, FF, CR and NEL are controls rather than separators in Unicode, so they are
    // listed by value.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    const auto type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimAscii(std::string_view s) {
    while (!s.empty() && isAsciiSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isAsciiSpace(s.back())) s.remove_suffix(1);
    return s;
}

icu::UnicodeString unicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::unique_ptr<icu::RegexMatcher> matcher(std::string_view pattern, const icu::UnicodeString& input) {
    UErrorCode status = U_ZERO_ERROR;
    auto m = std::make_unique<icu::RegexMatcher>(unicode(pattern), input, 0, status);
    if (U_FAILURE(status)) return nullptr;
    return m;
}

// Lower-cases each character on its own (simple case mapping), keeping for
// every output byte the source offset of its character.
struct Lowered {
    std::string text;
    std::vector<std::size_t> origin; // origin[text.size()] == source size
};

Lowered lowerCase(std::string_view s) {
    Lowered out;
    out.text.reserve(s.size());
    out.origin.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const UChar32 c = nextChar(s, i);
        if (c < 0) {
            out.text.append(s.substr(start, i - start));
        } else {
            uint8_t buffer[U8_MAX_LENGTH];
            int32_t n = 0;
            U8_APPEND_UNSAFE(buffer, n, u_tolower(c));
            out.text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        }
        // Every output byte records the source offset of its character, even when the lower case
        // has a different UTF-8 length.
        out.origin.resize(out.text.size(), start);
    }
    out.origin.push_back(s.size());
    return out;
}

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (nextChar(s, i) < 0) return false;
    }
    return true;
}

} // namespace

std::string StringHelpers::trimWithSpaceWithtext(std::string_view text) {
    const auto starts = charStarts(text);
    std::size_t first = 0, last = starts.size() - 1; // characters [first, last)
    auto charAt = [&](std::size_t k) {
        std::size_t i = starts[k];
        return nextChar(text, i);
    };
    while (first < last && isTrimmable(charAt(first))) ++first;
    while (last > first && isTrimmable(charAt(last - 1))) --last;
    return std::string(text.substr(starts[first], starts[last] - starts[first]));
}

bool StringHelpers::isNullOrEmpty(OptionalText text) {
    return !text || trimWithSpaceWithtext(*text).empty();
}

bool StringHelpers::contains(OptionalText text, OptionalText part) {
    // An empty part is refused here, since find would report it found at 0.
    if (!text || !part || text->empty() || part->empty()) return false;
    return text->find(*part) != std::string_view::npos;
}

std::string StringHelpers::toStringWith(std::int64_t value) { return std::to_string(value); }

AttributedString StringHelpers::attributedTextSourceString(OptionalText source, OptionalText target, const Font& font,
                                                           const Color& color, const Font& baseFont,
                                                           const Color& baseColor) {
    AttributedString result;
    if (!source || !target) return result;
    result.text = std::string(*source);
    if (target->empty()) return result;

    const Lowered haystack = lowerCase(*source);
    const Lowered needle = lowerCase(*target);
    // The search runs on lower-cased copies, so "Abc" matches the target "aBC". The offset found
    // is in the lowered text and is mapped back through origin.
    const std::size_t at = haystack.text.find(needle.text);
    if (at == std::string::npos) return result;

    const std::size_t start = haystack.origin[at];
    // If the lowered match ends inside one lowered character's bytes, origin gives that
    // character's start, which can be at or before start; max keeps the length from going
    // negative.
    const std::size_t end = std::max(start, haystack.origin[at + needle.text.size()]);
    auto addRun = [&](std::size_t from, std::size_t to, const Font& f, const Color& c) {
        // Empty runs are skipped, so a match at the very start gives two runs. The matched run
        // uses font and color; the others use baseFont and baseColor.
        if (to > from) result.runs.push_back({from, to - from, f, c});
    };
    addRun(0, start, baseFont, baseColor);
    addRun(start, end, font, color);
    addRun(end, result.text.size(), baseFont, baseColor);
    return result;
}

std::string StringHelpers::toShortDateStr(std::string_view text) {
    const auto starts = charStarts(text);
    const std::size_t count = starts.size() - 1;
    // Length is counted in characters. With 10 or more characters, starts[10] below exists.
    if (count <= 9) return std::string(text);
    const std::size_t t = text.find('T');
    if (t != std::string_view::npos) return std::string(text.substr(0, t));
    return std::string(text.substr(0, starts[10]));
}

std::optional<double> StringHelpers::toDateWithTdate(std::string_view text) {
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), 'T', ' ');
    return DateHelpers::dateWithDateString(spaced);
}

std::string StringHelpers::replaceStringWithRegular(std::string_view text, std::string_view pattern,
                                                    std::string_view replacement) {
    if (text.empty()) return std::string(text);
    const icu::UnicodeString input = unicode(text);
    // matcher returns null for an invalid pattern. input is a named local, so it outlives the
    // matcher built over it.
    auto m = matcher(pattern, input);
    if (!m) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // On failure the original text is returned, never partial output.
    const icu::UnicodeString out = m->replaceAll(unicode(replacement), status);
    if (U_FAILURE(status)) return std::string(text);
    return utf8(out);
}

std::string StringHelpers::subStringWithRegular(std::string_view text, std::string_view pattern) {
    if (text.empty()) return std::string(text);
    const icu::UnicodeString input = unicode(text);
    auto m = matcher(pattern, input);
    if (!m) return {};
    UErrorCode status = U_ZERO_ERROR;
    if (!m->find(0, status) || U_FAILURE(status)) return {};
    const icu::UnicodeString match = m->group(status);
    if (U_FAILURE(status)) return {};
    return utf8(match);
}

std::optional<std::string> StringHelpers::substringWithStr(std::string_view text, OptionalText part,
                                                           bool isIncludeStr) {
    if (!part || part->empty()) return std::nullopt;
    const std::size_t at = text.find(*part);
    if (at == std::string_view::npos) return std::nullopt;
    // Example: "a/b/c" with part "/" gives "a", or "a/" when isIncludeStr.
    return std::string(text.substr(0, isIncludeStr ? at + part->size() : at));
}

std::string StringHelpers::subStringWithText(std::string_view text, int maxLength) {
    const long long limit = 2LL * maxLength;
    long long weight = 0;
    std::size_t i = 0;
    // The loop stops once weight reaches the limit, so a 2-weight character can overshoot it by
    // one. With maxLength 2 (limit 4), "ab中文" becomes "ab中" and "abc中" stays whole at weight 5. A
    // maxLength <= 0 gives "".
    while (i < text.size() && weight < limit) {
        const std::size_t start = i;
        nextChar(text, i);
        // An ill-formed byte is one byte long but not below 0x80, so it weighs 2.
        weight += (i - start == 1 && static_cast<unsigned char>(text[start]) < 0x80) ? 1 : 2;
    }
    return std::string(text.substr(0, i));
}

std::string StringHelpers::ExtractionNumberByString(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (isDigit(c)) digits.push_back(c);
    }
    return digits;
}

std::size_t StringHelpers::getTextLength(std::string_view text) {
    std::size_t ascii = 0, other = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        nextChar(text, i);
        if (i - start == 1 && static_cast<unsigned char>(text[start]) < 0x80) ++ascii;
        else ++other;
    }
    // Adding 1 before halving rounds up: "ab中" gives (2 + 2 + 1) / 2 = 2.
    return (ascii + 2 * other + 1) / 2;
}

bool StringHelpers::isIntString(std::string_view text) {
    // Only ASCII white space is trimmed and only one sign is removed: "+-1" and "+" are false,
    // while " -12 " is true.
    std::string_view s = trimAscii(text);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

bool StringHelpers::isFloatString(std::string_view text) {
    std::string_view s = trimAscii(text);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    return json::isDecimal(s);
}

std::string StringHelpers::formatStringSeparatedByNumber(std::string_view text, int n) {
    if (n <= 0) return std::string(text);
    const auto starts = charStarts(text);
    std::string out;
    out.reserve(text.size() + text.size() / static_cast<std::size_t>(n) + 1);
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        // n = 4 turns "12345678" into "1234 5678", with no trailing space.
        if (k > 0 && k % static_cast<std::size_t>(n) == 0) out.push_back(' ');
        out.append(text.substr(starts[k], starts[k + 1] - starts[k]));
    }
    return out;
}

std::string StringHelpers::formatStringAsPhoneNumber(std::string_view text) {
    const auto starts = charStarts(text);
    // Characters are counted, not digits. Example: "13800138000" gives "138 0013 8000".
    if (starts.size() - 1 != 11) return std::string(text);
    std::string out(text.substr(0, starts[3]));
    out += ' ';
    out.append(text.substr(starts[3], starts[7] - starts[3]));
    out += ' ';
    out.append(text.substr(starts[7]));
    return out;
}

std::string StringHelpers::cleanedPhoneNumber(std::string_view number) {
    std::string cleaned;
    cleaned.reserve(number.size());
    for (char c : number) {
        // Only "-" and " " are removed, so "(" or "." stay. Example: "+86 138-0013-8000" gives
        // "13800138000".
        if (c != '-' && c != ' ') cleaned += c;
    }
    if (cleaned.starts_with("+86")) cleaned.erase(0, 3);
    return cleaned;
}

std::string StringHelpers::stringByConvertingHTMLToPlain(std::string_view html, bool andTrimWhiteSpace) {
    std::string plain(html);
    std::size_t pos = 0;
    while (pos < html.size()) {
        // Tags are found in the original html, not in the shrinking plain text, so positions stay
        // valid while plain is rewritten.
        const std::size_t open = html.find('<', pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = html.find('>', open);
        // A "<" with no later ">" is not a tag; pos moves past the end and the loop stops with
        // that text kept.
        const std::size_t tagEnd = close == std::string_view::npos ? html.size() : close;
        if (close != std::string_view::npos) {
            // The tag with its ">", removed wherever it occurs.
            const std::string tag(html.substr(open, close + 1 - open));
            std::string kept;
            kept.reserve(plain.size());
            std::size_t from = 0;
            // One pass removes every occurrence. In "<b>x</b><b>y", the first tag removes both
            // "<b>", and the later "<b>" then finds nothing.
            for (std::size_t at = plain.find(tag); at != std::string::npos; at = plain.find(tag, from)) {
                kept.append(plain, from, at - from);
                from = at + tag.size();
            }
            kept.append(plain, from, std::string::npos);
            plain.swap(kept);
        }
        pos = tagEnd + 1;
    }
    return andTrimWhiteSpace ? trimWithSpaceWithtext(plain) : plain;
}

std::optional<nlohmann::json> StringHelpers::UrlParametersToDictionary(std::string_view text) {
    const std::size_t question = text.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    nlohmann::json parameters = nlohmann::json::object();
    std::string_view query = text.substr(question + 1);
    while (true) {
        const std::size_t amp = query.find('&');
        // With no "&" left, amp is npos and substr takes the rest, so the last pair is handled
        // like the others.
        const std::string_view pair = query.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) {
            // A later duplicate key overwrites an earlier one, and a trailing "&" stores the empty
            // key. Example: "x?a=1&b&c=d=e&e=%41" gives a "1", b "" and e "A"; c is skipped.
            parameters[std::string(pair)] = "";
        } else if (pair.find('=', eq + 1) == std::string_view::npos) {
            const std::string raw(pair.substr(eq + 1));
            std::string value = Url::percentDecode(raw);
            // An escape that does not decode to UTF-8 text keeps the value as written.
            if (!isValidUtf8(value)) value = raw;
            // Together these checks keep every stored value valid UTF-8, which nlohmann::json
            // needs to dump it. A raw value with invalid bytes becomes "".
            if (!isValidUtf8(value)) value.clear();
            parameters[std::string(pair.substr(0, eq))] = std::move(value);
        }
        // A pair with more than one "=" is not a key and a value: skipped.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return parameters;
}

} // namespace vk
