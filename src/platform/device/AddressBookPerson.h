#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Whether names are written or sorted given name first or family name first.
enum class NameOrder { FirstNameFirst, LastNameFirst };

// The labels a phone number can carry besides a label of the user's own text.
namespace phone_label {
inline constexpr const char* mobile = "mobile";
inline constexpr const char* iphone = "iphone";
inline constexpr const char* home = "home";
inline constexpr const char* work = "work";
inline constexpr const char* main = "main";
inline constexpr const char* homeFax = "homeFax";
inline constexpr const char* workFax = "workFax";
inline constexpr const char* otherFax = "otherFax";
inline constexpr const char* pager = "pager";
inline constexpr const char* other = "other";

// The label as the user reads it (Chinese); a label of the user's own text
// stays as it is.
std::string localized(std::string_view label);
} // namespace phone_label

struct LabeledPhone {
    std::string label;   // one of phone_label, a label of the user's own, or empty (none)
    std::string number;  // as stored
    bool operator==(const LabeledPhone&) const = default;
};

// One person of the address book.
struct AddressBookPerson {
    std::int64_t recordId = 0;  // 0 until the person is added to a book
    std::string firstName;      // given name
    std::string lastName;       // family name
    std::string middleName;
    std::string prefix;
    std::string suffix;
    std::string nickname;
    std::string firstNamePhonetic;
    std::string lastNamePhonetic;
    std::string middleNamePhonetic;
    std::string organization;
    std::string formattedName;  // the display name a card brought with it
    std::string imageData;      // PNG or JPEG bytes; empty: no picture
    std::vector<LabeledPhone> phones;
    // Properties of the card that the book does not use, kept as read so
    // that writing the book loses nothing.
    std::vector<std::string> otherLines;

    bool hasImage() const { return !imageData.empty(); }
    // The display name: the name parts in the given order (no blank between
    // two Chinese, Japanese or Korean parts, one blank otherwise); without
    // any, the organization, then the card's display name; else empty.
    std::string compositeName(NameOrder format) const;

    bool operator==(const AddressBookPerson&) const = default;
};

} // namespace vk
