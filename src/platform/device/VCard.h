#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/AddressBookPerson.h"

namespace vk {

// Where one card stands in the text it was read from: its BEGIN line up to
// and with the line end of its END line (or the end of the text).
struct VCardSpan {
    std::size_t begin = 0, end = 0;
};

// Where a card stands and the record id it carries (0: none, or none that
// is a positive number).
struct VCardCardId {
    VCardSpan span;
    std::int64_t recordId = 0;
};

// The people of a vCard text and where each one's card stands; the bytes
// between and around the cards are text outside any card.
struct VCardFile {
    std::vector<AddressBookPerson> people;
    std::vector<VCardSpan> cards;  // one per person
};

// The address book's file format: vCard 3.0 (RFC 2426).
//
// Reading is forgiving: CRLF or LF line ends, folded lines, escaped
// characters, vCard 2.1 quoted-printable values and bare types, character
// sets other than UTF-8, photos in Base64 or as data addresses, and a last
// card without its END line. In the values a person shows, bytes that are
// not UTF-8 become U+FFFD. Lines outside a card are skipped; properties that
// a person does not use, and lines inside a card that are no property, are
// kept in otherLines exactly as read. Reading takes time linear in the text.
//
// Phone labels are written as TYPE values; a label of the user's own text as
// an X-ABLabel line of the number's group. The record id is X-RECORD-ID.
class VCard {
public:
    static VCardFile read(std::string_view text);
    static std::vector<AddressBookPerson> parse(std::string_view text);
    // Reads the cards one at a time: `each` gets every person, with where
    // its card stands, in the text's order, as read() gives them.
    static void forEach(std::string_view text, const std::function<void(AddressBookPerson&&, VCardSpan)>& each);
    // The cards read() finds, with the record id each carries, without
    // reading the rest of them.
    static std::vector<VCardCardId> scanRecordIds(std::string_view text);

    // FN is the composite name in the given format.
    static std::string write(const std::vector<AddressBookPerson>& people, NameOrder compositeFormat);
    static void append(std::string& out, const AddressBookPerson& person, NameOrder compositeFormat);
    // Writes `person` as a change of `card`, the bytes of its card as read:
    // every line whose value did not change stays byte for byte (types such
    // as VOICE or PREF, every part of ORG, folds, character sets), as does
    // every line the book does not use; only changed values are written anew.
    static void appendChanged(std::string& out, const AddressBookPerson& person, std::string_view card,
                              NameOrder compositeFormat);
};

} // namespace vk
