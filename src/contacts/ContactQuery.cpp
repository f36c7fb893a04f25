#include "contacts/ContactQuery.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "text/BaseHelper.h"

namespace vk {

namespace {

// The next code point of UTF-8 text at `i` (advancing it); U+FFFD for a
// broken sequence.
UChar32 nextUChar32(std::string_view text, std::size_t& i) {
    UChar32 c = 0;
    int32_t index = static_cast<int32_t>(i);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()), c);
    i = static_cast<std::size_t>(index);
    return c < 0 ? 0xFFFD : c;
}

// Whether the name contains `part`, a lower-case ASCII text, with the
// name's ASCII letters compared in lower case. Exact for names without the
// two characters whose lower case is ASCII (U+0130 and U+212A).
bool containsAsciiFolded(std::string_view name, std::string_view part) {
    if (part.empty() || name.size() < part.size()) return false;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    const std::size_t last = name.size() - part.size();
    for (std::size_t i = 0; i <= last; ++i) {
        std::size_t k = 0;
        while (k < part.size() && fold(name[i + k]) == part[k]) ++k;
        if (k == part.size()) return true;
    }
    return false;
}

bool foldsToAscii(std::string_view name) {
    return name.find("\xC4\xB0") != std::string_view::npos || name.find("\xE2\x84\xAA") != std::string_view::npos;
}

// Whether no character of the text has a case (digits, CJK ideographs). A
// text without case occurs in a lower-cased name exactly where it occurs in
// the name, since lower-casing maps only cased characters, to cased ones.
bool isCaseless(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (u_hasBinaryProperty(nextUChar32(text, i), UCHAR_CASED)) return false;
    }
    return true;
}

// Whether `part` occurs in `text` (false when either is empty), as
// StringHelpers::contains, inlined for the short texts of a search that
// runs over every contact at each keystroke.
bool containsShort(std::string_view text, std::string_view part) {
    if (part.empty() || text.size() < part.size()) return false;
    const char first = part.front();
    const std::size_t last = text.size() - part.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (text[i] == first && std::equal(part.begin() + 1, part.end(), text.begin() + static_cast<std::ptrdiff_t>(i) + 1))
            return true;
    }
    return false;
}

} // namespace

void ContactQuery::lowerCaseInto(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++i;
            continue;
        }
        // U+3000 to U+9FFF (kana, CJK ideographs) have no case: copied as they are.
        if (byte >= 0xE3 && byte <= 0xE9 && i + 2 < text.size()) {
            out.append(text.data() + i, 3);
            i += 3;
            continue;
        }
        const UChar32 lower = u_tolower(nextUChar32(text, i));
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(buffer, length, lower);
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
}

ContactQuery::ContactQuery(std::string_view text) : text_(text) {
    digits_ = BaseHelper::isPureNumandCharacters(text_);
    caseless_ = isCaseless(text_);
    lowerCaseInto(text_, lowered_);
    ascii_ = std::all_of(lowered_.begin(), lowered_.end(), [](char c) { return (c & 0x80) == 0; });
}

bool ContactQuery::numberMatches(std::string_view number) const { return digits_ && containsShort(number, text_); }

bool ContactQuery::matches(const std::optional<std::string>& name, const std::optional<std::string>& number) const {
    if (text_.empty()) return false;
    if (number && numberMatches(*number)) return true;
    if (!name) return false;
    if (caseless_) return containsShort(*name, lowered_);
    if (ascii_ && !foldsToAscii(*name)) return containsAsciiFolded(*name, lowered_);
    lowerCaseInto(*name, scratch_);
    return containsShort(scratch_, lowered_);
}

bool ContactQuery::matchesLowered(std::optional<std::string_view> loweredName, std::optional<std::string_view> number) const {
    if (text_.empty()) return false;
    if (number && numberMatches(*number)) return true;
    return loweredName && containsShort(*loweredName, lowered_);
}

} // namespace vk
