/*
 * Tests that VCard::write and VCard::parse round-trip AddressBookPerson records. It also tests how
 * parse tolerates other writers: line endings, folding, escapes, quoted-printable, GBK, invalid
 * UTF-8, TYPE spellings, itemN label groups and base64 photos. Lines that parse does not map are
 * kept in otherLines. AddressBookPerson::compositeName is checked under both NameOrder values, and
 * phone_label::localized for standard and own labels. parseOne expects exactly one card and
 * returns a default person when none parse, so the caller's field checks still run after the count
 * check fails.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/device/VCard.h"

using namespace vk;

namespace {

AddressBookPerson named(std::string last, std::string first) {
    AddressBookPerson p;
    p.lastName = std::move(last);
    p.firstName = std::move(first);
    return p;
}

std::string allBytes() {
    // The PNG signature followed by every byte value 0 to 255, so the image data must survive
    // base64 with zeros and high bytes intact.
    std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

AddressBookPerson parseOne(const std::string& text) {
    auto people = VCard::parse(text);
    EXPECT_EQ(people.size(), 1u) << text;
    return people.empty() ? AddressBookPerson() : people.front();
}

} // namespace

TEST(VCardTest, PeopleSurviveWritingAndReading) {
    std::vector<AddressBookPerson> people;
    {
        AddressBookPerson p = named("张", "三");
        p.recordId = 7;
        // A standard label, an own label with non-ASCII text, and an empty label.
        p.phones = {{phone_label::mobile, "138 0013 8000"}, {"专线0", "+86 (10) 1234-5678"}, {"", "10086"}};
        people.push_back(p);
    }
    {
        // Names full of semicolons, commas, quotes and backslashes, plus a nickname with a
        // newline, test escaping in write and unescaping in parse.
        AddressBookPerson p = named("O'Brien; Jr", "Anne, \"Annie\"");
        p.recordId = 8;
        p.middleName = "back\\slash";
        p.prefix = "Dr.";
        p.suffix = "PhD";
        p.nickname = "line one\nline two";
        p.organization = "Acme, Inc.; Ltd";
        p.firstNamePhonetic = "an";
        p.lastNamePhonetic = "obraian";
        p.middleNamePhonetic = "m";
        // Every standard label, plus an own label holding separators, so each label must map to
        // its written form and back.
        p.phones = {{phone_label::homeFax, "1"}, {phone_label::workFax, "2"}, {phone_label::otherFax, "3"},
                    {phone_label::iphone, "4"}, {phone_label::home, "5"}, {phone_label::work, "6"},
                    {phone_label::main, "7"}, {phone_label::pager, "8"}, {phone_label::other, "9"},
                    {"my; own, label", "10"}};
        p.imageData = allBytes();
        people.push_back(p);
    }
    {
        // A long name that mixes ASCII with three-byte UTF-8 characters forces folding.
        AddressBookPerson p = named("欧阳", std::string(40, 'x') + "很长很长的名字很长很长的名字很长很长的名字很长很长的名字");
        p.recordId = 9;
        // otherLines must be written back verbatim, including an itemN label line that belongs to
        // no phone.
        p.otherLines = {"EMAIL;TYPE=INTERNET:a@example.com", "item9.X-ABLabel:not a phone group"};
        people.push_back(p);
    }
    {
        // A person with nothing set must still write a card that parses back equal.
        AddressBookPerson p;  // no name at all
        p.recordId = 10;
        people.push_back(p);
    }
    {
        AddressBookPerson p;
        p.recordId = 11;
        p.formattedName = "Only a display name";
        people.push_back(p);
    }

    std::string text = VCard::write(people, NameOrder::LastNameFirst);
    // Equality of the whole vector requires write to keep the order, the record ids and every
    // field.
    EXPECT_EQ(VCard::parse(text), people);
}

TEST(VCardTest, WrittenLinesAreFoldedAt75OctetsWithoutCuttingCharacters) {
    AddressBookPerson p = named("", std::string(30, 'a') + "很长很长的名字很长很长的名字很长很长的名字很长很长的名字");
    p.imageData = allBytes();
    std::string text = VCard::write({p}, NameOrder::LastNameFirst);
    // The text must hold at least one fold.
    ASSERT_NE(text.find("\r\n "), std::string::npos);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        // getline splits at LF, so every line must also end in CR: each line ends in CRLF.
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        // Each physical line, its leading fold space included, holds at most 75 octets.
        EXPECT_LE(line.size(), 75u) << line;
        // A fold begins with one space. The byte after it must not be a UTF-8 continuation byte
        // (10xxxxxx), or the fold would have split a multibyte character.
        size_t start = line[0] == ' ' ? 1 : 0;
        if (start < line.size()) {
            EXPECT_NE(static_cast<unsigned char>(line[start]) & 0xC0, 0x80) << "continuation byte begins: " << line;
        }
    }
}

TEST(VCardTest, ReadsTheWaysOtherWritersSpellThings) {
    struct Case {
        const char* what;
        std::string text;
        std::string last, first, number, label;
    };
    const std::string b = "BEGIN:VCARD\nVERSION:3.0\n", e = "END:VCARD\n";
    // Folded lines start with a tab or a space, which is dropped, so "Zh" then "ang" gives Zhang.
    // Backslash escapes semicolon, comma and backslash. CELL maps to mobile. A quoted-printable
    // soft break joins the halves of a split byte sequence. GBK bytes become UTF-8. In the
    // invalid-UTF-8 case the stray byte and the cut-off sequence each become one replacement
    // character.
    const Case cases[] = {
        {"LF only, folded with tab and blank", b + "N:Zh\n\tang;Sa\n n\nTEL:1\n 23\n" + e, "Zhang", "San", "123", ""},
        {"CRLF, escaped separators", "BEGIN:VCARD\r\nN:a\\;b;c\\,d\\\\e\r\nTEL;TYPE=CELL:1\r\nEND:VCARD\r\n", "a;b",
         "c,d\\e", "1", phone_label::mobile},
        {"vCard 2.1 quoted-printable with soft break",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=B8=\n=89\nTEL;CELL;PREF:"
         "+86 138\nEND:VCARD\n",
         "张", "三", "+86 138", phone_label::mobile},
        {"bare QUOTED-PRINTABLE and GBK", "BEGIN:VCARD\nN;QUOTED-PRINTABLE;CHARSET=GBK:=D5=C5;=C8=FD\nEND:VCARD\n",
         "张", "三", "", ""},
        {"raw GBK bytes", "BEGIN:VCARD\nN;CHARSET=GBK:\xD5\xC5;\xC8\xFD\nEND:VCARD\n", "张", "三", "", ""},
        {"invalid UTF-8", "BEGIN:VCARD\nN:A\xFF" "B;\xE5\xBC\nEND:VCARD\n", "A\xEF\xBF\xBD" "B", "\xEF\xBF\xBD", "",
         ""},
        {"type list with fax", b + "TEL;TYPE=HOME,FAX:5\n" + e, "", "", "5", phone_label::homeFax},
        {"repeated type parameters", b + "TEL;type=work;type=voice:6\n" + e, "", "", "6", phone_label::work},
        {"quoted type value", b + "TEL;TYPE=\"cell,voice\":7\n" + e, "", "", "7", phone_label::mobile},
        {"tel URI", b + "TEL;VALUE=uri:tel:+86-10-1234\n" + e, "", "", "+86-10-1234", ""},
        {"own label after the number", b + "item1.TEL:8\nitem1.X-ABLabel:专线0\n" + e, "", "", "8", "专线0"},
        {"own label before the number", b + "ITEM2.X-ABLABEL:专线1\nitem2.TEL;TYPE=CELL:9\n" + e, "", "", "9",
         "专线1"},
        {"byte order mark and no END", "\xEF\xBB\xBF" "BEGIN:VCARD\nN:Li;Si\n", "Li", "Si", "", ""},
        {"lowercase names, junk lines", "junk before\nbegin:vcard\nn:Wang;Wu\nno colon here\nend:vcard\ntrailer\n",
         "Wang", "Wu", "", ""},
    };
    // More cases: HOME with FAX maps to homeFax, and repeated or quoted TYPE values combine. A
    // tel: URI loses its prefix. An itemN.X-ABLabel gives its TEL an own label from either side,
    // with group names matched ignoring case. A byte order mark is skipped, and input that ends
    // without END still closes the card. Junk lines and lines without a colon are ignored.
    for (const Case& c : cases) {
        AddressBookPerson p = parseOne(c.text);
        EXPECT_EQ(p.lastName, c.last) << c.what;
        EXPECT_EQ(p.firstName, c.first) << c.what;
        if (c.number.empty()) {
            EXPECT_TRUE(p.phones.empty()) << c.what;
        } else {
            ASSERT_EQ(p.phones.size(), 1u) << c.what;
            // LabeledPhone compares both label and number.
            EXPECT_EQ(p.phones[0], (LabeledPhone{c.label, c.number})) << c.what;
        }
    }
}

TEST(VCardTest, PhotosInBase64OrDataAddressesAndBrokenOnesAreKeptAsLines) {
    const std::string b = "BEGIN:VCARD\nN:P;Q\n", e = "END:VCARD\n";
    // The base64 value continues across a folded line; padding is optional, and a data: address
    // holding base64 decodes the same way.
    EXPECT_EQ(parseOne(b + "PHOTO;ENCODING=b;TYPE=PNG:aGVs\n bG8=\n" + e).imageData, "hello");
    EXPECT_EQ(parseOne(b + "PHOTO;ENCODING=BASE64;TYPE=JPEG:aGVsbG8\n" + e).imageData, "hello");  // no padding
    EXPECT_EQ(parseOne(b + "PHOTO:data:image/png;base64,aGVsbG8=\n" + e).imageData, "hello");
    // A photo given by an outside address is not fetched: no image is set, and the line stays in
    // otherLines unchanged.
    AddressBookPerson broken = parseOne(b + "PHOTO;VALUE=uri:http://example.com/a.png\n" + e);
    EXPECT_FALSE(broken.hasImage());
    EXPECT_EQ(broken.otherLines, (std::vector<std::string>{"PHOTO;VALUE=uri:http://example.com/a.png"}));
}

TEST(VCardTest, UnusedPropertiesAndRecordIdsAreKept) {
    // EMAIL and the ADR with its item label are not mapped, so they stay in otherLines verbatim
    // with the escape kept. X-RECORD-ID sets recordId only when it is numeric, and otherwise
    // leaves 0. ORG keeps only its first component.
    auto people = VCard::parse(
        "BEGIN:VCARD\nVERSION:3.0\nFN:Shown\nEMAIL:a@b.c\nitem3.ADR:;;Road\\, 1;;;;\nitem3.X-ABLabel:office\n"
        "X-RECORD-ID:42\nEND:VCARD\nBEGIN:VCARD\nX-RECORD-ID:nope\nORG:Acme;Sales\nEND:VCARD\n");
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].recordId, 42);
    EXPECT_EQ(people[0].formattedName, "Shown");
    EXPECT_EQ(people[0].otherLines,
              (std::vector<std::string>{"EMAIL:a@b.c", "item3.ADR:;;Road\\, 1;;;;", "item3.X-ABLabel:office"}));
    EXPECT_EQ(people[1].recordId, 0);
    EXPECT_EQ(people[1].organization, "Acme");
    EXPECT_EQ(people[1].formattedName, "");  // a card with a name or organization needs none
}

TEST(AddressBookPersonTest, CompositeNameFollowsTheFormatAndFallsBack) {
    auto person = [](std::string prefix, std::string first, std::string middle, std::string last,
                     std::string suffix) {
        AddressBookPerson p;
        p.prefix = std::move(prefix), p.firstName = std::move(first), p.middleName = std::move(middle);
        p.lastName = std::move(last), p.suffix = std::move(suffix);
        return p;
    };
    AddressBookPerson organizationOnly;
    organizationOnly.organization = "Velkor专线";
    organizationOnly.formattedName = "ignored";
    AddressBookPerson displayOnly;
    displayOnly.formattedName = "Shown";
    struct Case {
        AddressBookPerson person;
        NameOrder format;
        std::string expected;
    };
    // In these cases two Chinese names join with no space, while any Latin part brings a space.
    // FirstNameFirst puts prefix and middle name before the last name and the suffix after it.
    // Organization is used when there are no name parts, ahead of formattedName. formattedName is
    // used only when both are absent. An empty person gives "".
    const Case cases[] = {
        {person("", "三", "", "张", ""), NameOrder::LastNameFirst, "张三"},
        {person("", "三", "", "张", ""), NameOrder::FirstNameFirst, "三张"},
        {person("", "John", "", "Smith", ""), NameOrder::FirstNameFirst, "John Smith"},
        {person("", "John", "", "Smith", ""), NameOrder::LastNameFirst, "Smith John"},
        {person("", "Tom", "", "张", ""), NameOrder::LastNameFirst, "张 Tom"},
        {person("", "Tom", "", "张", ""), NameOrder::FirstNameFirst, "Tom 张"},
        {person("Dr.", "Ann", "B.", "Lee", "Jr."), NameOrder::FirstNameFirst, "Dr. Ann B. Lee Jr."},
        {person("", "Velkor专线", "", "", ""), NameOrder::LastNameFirst, "Velkor专线"},
        {organizationOnly, NameOrder::LastNameFirst, "Velkor专线"},
        {displayOnly, NameOrder::LastNameFirst, "Shown"},
        {AddressBookPerson(), NameOrder::LastNameFirst, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.person.compositeName(c.format), c.expected) << c.expected;
}

TEST(AddressBookPersonTest, LabelsAreLocalizedAndOwnLabelsStay) {
    struct Case {
        const char* label;
        const char* text;
    };
    // Standard labels become their Chinese display text; own labels and the empty label come back
    // unchanged.
    for (Case c : {Case{phone_label::mobile, "手机"}, Case{phone_label::home, "住宅"}, Case{phone_label::work, "工作"},
                   Case{phone_label::iphone, "iPhone"}, Case{phone_label::homeFax, "住宅传真"},
                   Case{phone_label::other, "其他"}, Case{"专线0", "专线0"}, Case{"", ""}})
        EXPECT_EQ(phone_label::localized(c.label), c.text) << c.label;
}
