#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/device/AddressBookPerson.h"

namespace vk {

// The address book's file format: vCard 3.0 (RFC 2426).
//
// Reading is forgiving: CRLF or LF line ends, folded lines, escaped
// characters, vCard 2.1 quoted-printable values and bare types, character
// sets other than UTF-8, photos in Base64 or as data addresses, and a last
// card without its END line. Bytes that are not UTF-8 become U+FFFD. Lines
// outside a card are skipped; properties that a person does not use are kept
// in otherLines.
//
// Phone labels are written as TYPE values; a label of the user's own text as
// an X-ABLabel line of the number's group. The record id is X-RECORD-ID.
class VCard {
public:
    static std::vector<AddressBookPerson> parse(std::string_view text);

    // FN is the composite name in the given format.
    static std::string write(const std::vector<AddressBookPerson>& people, NameOrder compositeFormat);
    static void append(std::string& out, const AddressBookPerson& person, NameOrder compositeFormat);
};

} // namespace vk
