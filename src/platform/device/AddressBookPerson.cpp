/*
 * Builds display text for address-book people: a fixed table turns the known phone labels into
 * Chinese, and compositeName joins a person's non-empty name parts in the chosen order. Two
 * helpers decode the first or last UTF-8 code point of a text and test it for East Asian scripts,
 * so no blank goes between two such parts. Without any name part, the organization and then the
 * card's display name stand in.
 */
#include "platform/device/AddressBookPerson.h"

#include <map>

namespace vk {

namespace {

// The code point that starts (front) or ends (!front) a UTF-8 text.
char32_t edgeCodePoint(std::string_view text, bool front) {
    if (text.empty()) return 0;
    size_t start = 0;
    if (!front) {
        start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    }
    // Reads past the end as 0, so a cut-off sequence decodes without going out of range.
    auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    unsigned lead = byte(start);
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) return ((lead & 0x1F) << 6) | (byte(start + 1) & 0x3F);
    if ((lead & 0xF0) == 0xE0)
        return ((lead & 0x0F) << 12) | ((byte(start + 1) & 0x3F) << 6) | (byte(start + 2) & 0x3F);
    return ((lead & 0x07) << 18) | ((byte(start + 1) & 0x3F) << 12) | ((byte(start + 2) & 0x3F) << 6) |
           (byte(start + 3) & 0x3F);
}

// Scripts written without blanks between family and given name.
bool isEastAsian(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

} // namespace

std::string phone_label::localized(std::string_view label) {
    static const std::map<std::string_view, std::string_view> texts{
        {mobile, "手机"},       {iphone, "iPhone"},      {home, "住宅"},
        {work, "工作"},         {main, "主要"},          {homeFax, "住宅传真"},
        {workFax, "工作传真"},  {otherFax, "其他传真"},  {pager, "传呼机"},
        {other, "其他"},
    };
    auto found = texts.find(label);
    // Labels missing from the table, such as the user's own, come back unchanged.
    return std::string(found == texts.end() ? label : found->second);
}

std::string AddressBookPerson::compositeName(NameOrder format) const {
    const std::string* parts[5];
    if (format == NameOrder::FirstNameFirst) {
        parts[0] = &prefix, parts[1] = &firstName, parts[2] = &middleName, parts[3] = &lastName;
    } else {
        parts[0] = &prefix, parts[1] = &lastName, parts[2] = &firstName, parts[3] = &middleName;
    }
    parts[4] = &suffix;
    std::string name;
    for (const std::string* part : parts) {
        if (part->empty()) continue;
        // E.g. lastName "张" then firstName "伟" join as "张伟"; "Li" then "Wei" become "Li Wei".
        if (!name.empty() && !(isEastAsian(edgeCodePoint(name, false)) && isEastAsian(edgeCodePoint(*part, true))))
            name += ' ';
        name += *part;
    }
    if (!name.empty()) return name;
    if (!organization.empty()) return organization;
    return formattedName;
}

} // namespace vk
