/*
 * Reads and writes vCard text for address book people. Reading goes from LineReader, which joins
 * folded physical lines into logical ones and keeps their byte spans, to parseProperty, which
 * splits the group, name, parameters and value, to walkCards, which finds BEGIN/END pairs, to
 * CardBuilder, which decodes values into an AddressBookPerson and keeps the lines it does not use
 * as they stand in otherLines. Writing produces version 3.0 cards with CRLF lines folded at 75
 * octets. appendChanged rewrites one existing card, copying each line whose value did not change
 * and rewriting only the changed ones.
 */
#include "platform/device/VCard.h"

#include <charconv>
#include <optional>
#include <unordered_map>
#include <utility>

#include <openssl/evp.h>
#include <unicode/ucnv.h>

#include "platform/core/Log.h"

namespace vk {

namespace {

// appendLine uses this width for the first physical line and one less for each continuation, whose
// leading blank counts toward the 75.
constexpr size_t foldWidth = 75;  // octets per physical line

// Lowers ASCII A to Z only, so bytes of UTF-8 sequences pass through and the case-insensitive
// comparisons below stay byte-exact otherwise.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// Compares a full window at each offset, so the cost is the text size times the part size; it is
// only used on a data: URI header here.
bool containsNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (equalsNoCase(text.substr(i, part.size()), part)) return true;
    return false;
}

// ---- decoding ---------------------------------------------------------------

// Keeps valid UTF-8 and puts one U+FFFD for each maximal invalid part (a
// byte that starts nothing, or a sequence cut short).
std::string validUtf8(std::string text) {
    // Pure ASCII text is returned without building a new string.
    size_t i = 0, n = text.size();
    while (i < n && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    if (i == n) return text;
    std::string out(text, 0, i);
    out.reserve(n + 8);
    auto byteAt = [&](size_t k) { return k < n ? static_cast<unsigned char>(text[k]) : 0u; };
    while (i < n) {
        unsigned c = byteAt(i);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length: C2 to DF means 2, E0 to EF means 3, F0 to F4
        // means 4; C0, C1, F5 to FF and stray continuation bytes give 0, and each of those becomes
        // one U+FFFD.
        size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // The allowed range of the second byte keeps out overlong forms,
        // surrogates and code points beyond U+10FFFF.
        unsigned low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        unsigned high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        // good counts the bytes of the valid prefix. For example, E2 82 followed by 'A' gives good
        // 2, so those two bytes become a single U+FFFD and 'A' is read next as itself.
        size_t good = 0;
        if (length > 0) {
            good = 1;
            if (byteAt(i + 1) >= low && byteAt(i + 1) <= high) {
                good = 2;
                while (good < length && (byteAt(i + good) & 0xC0) == 0x80) ++good;
            }
        }
        if (length > 0 && good == length) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            // Advancing by good consumes a cut-short sequence as one invalid part; a lead byte
            // that starts nothing advances by one.
            i += good > 0 ? good : 1;
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string quotedPrintableDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "=XY" with two hex digits becomes one byte, so "=C3=A9" gives the bytes C3 A9. An "="
        // without two hex digits after it is copied literally, except as the very last character.
        if (text[i] == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (text[i] == '=' && i + 1 == text.size()) {
            // a soft line break that was already joined
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    // Whitespace is removed because folded base64 can keep blanks or line ends inside the value.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    while (clean.size() % 4 != 0) clean += '=';
    if (clean.empty()) return std::string();
    size_t padding = 0;
    // EVP_DecodeBlock counts padding as zero bytes in the length it returns, so up to two trailing
    // "=" are subtracted: "QQ==" returns 3, and 3 minus 2 leaves one byte.
    for (size_t i = clean.size(); i > 0 && clean[i - 1] == '=' && padding < 2; --i) ++padding;
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    // A decoding error gives nullopt, which readPhoto treats as no photo.
    if (n < 0 || static_cast<size_t>(n) < padding) return std::nullopt;
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

std::string base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes, plus one for the terminating NUL that
    // EVP_EncodeBlock writes: 4 bytes make 2 groups, so 9 bytes are allocated and the result is
    // resized to the 8 characters returned.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Converts text of a named character set to UTF-8; unchanged when the set is
// unknown.
std::string toUtf8(std::string text, std::string_view charset) {
    // UTF-8 and US-ASCII text is already in the target encoding and is returned without calling
    // ICU.
    if (charset.empty() || equalsNoCase(charset, "utf-8") || equalsNoCase(charset, "utf8") ||
        equalsNoCase(charset, "us-ascii"))
        return text;
    std::string name(charset);
    UErrorCode status = U_ZERO_ERROR;
    // The first call has no output buffer and only measures; ICU reports the needed length with
    // U_BUFFER_OVERFLOW_ERROR, which is therefore not treated as a failure here.
    int32_t needed = ucnv_convert("UTF-8", name.c_str(), nullptr, 0, text.data(),
                                  static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        log::warning("vcard: unknown character set " + name);
        return text;
    }
    std::string out(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    // The result exactly fills out with no room for a terminator, so ICU's not-terminated warning
    // is expected and accepted below.
    ucnv_convert("UTF-8", name.c_str(), out.data(), needed, text.data(), static_cast<int32_t>(text.size()),
                 &status);
    // On any other failure the original bytes are kept; validUtf8 later replaces whatever in them
    // is not valid UTF-8.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return text;
    return out;
}

std::string unescape(std::string_view text) {
    // Without a backslash the text is copied as it stands.
    if (text.find('\\') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that is the last character is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        switch (next) {
        case 'n':
        case 'N': out += '\n'; break;
        case '\\':
        case ',':
        case ';':
        case ':': out += next; break;
        default:
            // Unknown escapes such as "\t" keep both characters, so a value that uses backslashes
            // literally loses nothing.
            out += '\\';
            out += next;
        }
    }
    return out;
}

// Splits a structured value at the semicolons that are not escaped.
void splitComponents(std::string_view value, std::vector<std::string_view>& parts) {
    parts.clear();
    size_t start = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            // The character after a backslash is skipped, so "\;" never splits; each part keeps
            // its escapes until Property::text unescapes it. For example, "Doe;John\;Jr;;;" gives
            // "Doe", "John\;Jr" and three empty parts.
            ++i;
        } else if (value[i] == ';') {
            parts.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last part is always pushed, so even an empty value gives one part; the ORG branch relies
    // on front() existing.
    parts.push_back(value.substr(start));
}

// ---- one property line --------------------------------------------------------

struct Property {
    // All views point into the line that LineReader handed out, so a Property is valid only until
    // the reader moves on.
    std::string_view line;
    std::string_view group;
    std::string_view name;
    std::string_view value;
    std::vector<std::string_view> types;  // TYPE values and bare parameters
    std::string_view charset;
    std::string_view valueKind;           // VALUE=
    bool base64 = false;
    bool quotedPrintable = false;

    bool hasType(std::string_view type) const {
        for (auto t : types)
            if (equalsNoCase(t, type)) return true;
        return false;
    }

    // A text value (or one component of it), decoded and unescaped.
    std::string text(std::string_view raw) const {
        // Decoding goes quoted-printable first, then character set to UTF-8, then backslash
        // escapes, then replacement of invalid UTF-8. The escapes are ASCII, so they survive the
        // charset conversion.
        std::string decoded = quotedPrintable ? quotedPrintableDecode(raw) : std::string();
        std::string_view source = quotedPrintable ? std::string_view(decoded) : raw;
        if (!charset.empty()) return validUtf8(unescape(toUtf8(std::string(source), charset)));
        return validUtf8(unescape(source));
    }
    std::string text() const { return text(value); }
};

void addTypes(Property& property, std::string_view list) {
    // Empty entries are skipped, so "TYPE=HOME,,WORK" adds HOME and WORK only.
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || list[i] == ',') {
            std::string_view type = list.substr(start, i - start);
            if (!type.empty()) property.types.push_back(type);
            start = i + 1;
        }
    }
}

std::string_view unquote(std::string_view text) {
    // Only a value that both starts and ends with a double quote loses its quotes; quotes inside
    // it stay.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

// false when the line is not "[group.]name[;params]:value".
bool parseProperty(std::string_view line, Property& property) {
    // One Property is reused for every line, so everything a line might not set is cleared here;
    // group, name and value are always overwritten.
    property.line = line;
    property.types.clear();
    property.charset = {};
    property.valueKind = {};
    property.base64 = property.quotedPrintable = false;

    size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    // A line with neither ";" nor ":" is no property.
    if (i == line.size()) return false;
    std::string_view fullName = line.substr(0, i);
    // The last dot splits off the group, so "item1.TEL" has group "item1" and name "TEL".
    size_t dot = fullName.rfind('.');
    property.group = dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot);
    property.name = dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);

    while (i < line.size() && line[i] == ';') {
        size_t start = ++i;
        while (i < line.size() && line[i] != '=' && line[i] != ';' && line[i] != ':') ++i;
        std::string_view paramName = line.substr(start, i - start);
        std::string_view paramValue;
        bool bare = true;
        if (i < line.size() && line[i] == '=') {
            bare = false;
            size_t valueStart = ++i;
            bool quoted = false;
            // Inside double quotes, ";" and ":" belong to the value, so TYPE="a:b" reads as a
            // single value.
            while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
                if (line[i] == '"') quoted = !quoted;
                ++i;
            }
            paramValue = unquote(line.substr(valueStart, i - valueStart));
        }
        if (bare) {
            // Bare parameters, as in "TEL;HOME;VOICE:...", become types HOME and VOICE; a bare
            // BASE64, B or QUOTED-PRINTABLE sets the encoding instead.
            if (equalsNoCase(paramName, "base64") || equalsNoCase(paramName, "b")) property.base64 = true;
            else if (equalsNoCase(paramName, "quoted-printable")) property.quotedPrintable = true;
            else if (!paramName.empty()) property.types.push_back(paramName);
        } else if (equalsNoCase(paramName, "type")) {
            addTypes(property, paramValue);
        } else if (equalsNoCase(paramName, "encoding")) {
            if (equalsNoCase(paramValue, "b") || equalsNoCase(paramValue, "base64")) property.base64 = true;
            else if (equalsNoCase(paramValue, "quoted-printable")) property.quotedPrintable = true;
        } else if (equalsNoCase(paramName, "charset")) {
            property.charset = paramValue;
        } else if (equalsNoCase(paramName, "value")) {
            property.valueKind = paramValue;
        }
    }
    // The parameter loop stops at ":" or at the line's end; only a ":" makes the rest of the line
    // the value.
    if (i >= line.size() || line[i] != ':') return false;
    property.value = line.substr(i + 1);
    return true;
}

std::string labelFromTypes(const Property& p) {
    // The order decides mixed types: IPHONE wins over CELL, and FAX is checked before HOME and
    // WORK, so "HOME,FAX" gives homeFax and not home. No known type gives an empty label.
    if (p.hasType("iphone")) return phone_label::iphone;
    if (p.hasType("cell") || p.hasType("mobile")) return phone_label::mobile;
    if (p.hasType("fax")) {
        if (p.hasType("home")) return phone_label::homeFax;
        if (p.hasType("work")) return phone_label::workFax;
        return phone_label::otherFax;
    }
    if (p.hasType("pager")) return phone_label::pager;
    if (p.hasType("main")) return phone_label::main;
    if (p.hasType("home")) return phone_label::home;
    if (p.hasType("work")) return phone_label::work;
    if (p.hasType("other")) return phone_label::other;
    return {};
}

// The record id an X-RECORD-ID property gives, or 0.
std::int64_t recordIdOf(const Property& p) {
    std::int64_t id = 0;
    // from_chars must consume the whole value, so "12a" gives 0, and the positive test turns "0"
    // and "-5" into 0 as well.
    auto [end, code] = std::from_chars(p.value.data(), p.value.data() + p.value.size(), id);
    return code == std::errc() && end == p.value.data() + p.value.size() && id > 0 ? id : 0;
}

// ---- one card -------------------------------------------------------------------

class CardBuilder {
public:
    void begin() {
        // One builder serves every card, so begin() clears everything the previous card left
        // behind.
        person_ = AddressBookPerson();
        phoneGroups_.clear();
        labels_.clear();
        formatted_.clear();
        open_ = true;
    }
    bool open() const { return open_; }

    void add(const Property& p) {
        const std::string_view name = p.name;
        // VERSION is dropped because append() writes its own 3.0 line.
        if (equalsNoCase(name, "VERSION")) return;
        if (equalsNoCase(name, "N")) {
            splitComponents(p.value, parts_);
            std::string* fields[] = {&person_.lastName, &person_.firstName, &person_.middleName, &person_.prefix,
                                     &person_.suffix};
            // Components past the fifth are ignored, and missing ones leave their fields empty.
            for (size_t i = 0; i < parts_.size() && i < 5; ++i) *fields[i] = p.text(parts_[i]);
        } else if (equalsNoCase(name, "FN")) {
            formatted_ = p.text();
        } else if (equalsNoCase(name, "TEL")) {
            std::string number = p.text();
            // A "tel:" URI prefix is stripped, so only the number is kept.
            if (startsWithNoCase(number, "tel:")) number.erase(0, 4);
            person_.phones.push_back({labelFromTypes(p), std::move(number)});
            // phoneGroups_ stays index-aligned with person_.phones, so finish() can find the
            // numbers a group's label belongs to.
            phoneGroups_.push_back(std::string(p.group));
        } else if (equalsNoCase(name, "X-ABLABEL") && !p.group.empty()) {
            // Labels wait for finish(), because an X-ABLabel line may come before its TEL; its raw
            // line is kept in case no number of its group turns up.
            labels_.push_back({std::string(p.group), p.text(), std::string(p.line)});
        } else if (equalsNoCase(name, "PHOTO") && readPhoto(p)) {
        } else if (equalsNoCase(name, "NICKNAME")) {
            person_.nickname = p.text();
        } else if (equalsNoCase(name, "ORG")) {
            splitComponents(p.value, parts_);
            // Only the first ORG component is read, and later components are dropped; parts_
            // always holds at least one part.
            person_.organization = p.text(parts_.front());
        } else if (equalsNoCase(name, "X-PHONETIC-FIRST-NAME")) {
            person_.firstNamePhonetic = p.text();
        } else if (equalsNoCase(name, "X-PHONETIC-LAST-NAME")) {
            person_.lastNamePhonetic = p.text();
        } else if (equalsNoCase(name, "X-PHONETIC-MIDDLE-NAME")) {
            person_.middleNamePhonetic = p.text();
        } else if (equalsNoCase(name, "X-RECORD-ID")) {
            // A later valid X-RECORD-ID replaces an earlier one, and an invalid one leaves the
            // earlier value.
            if (const std::int64_t id = recordIdOf(p)) person_.recordId = id;
        } else {
            person_.otherLines.push_back(std::string(p.line));  // as read, bytes and all
        }
    }

    // A line inside the card that is no property: kept as it stands.
    void addUnreadable(std::string_view line) { person_.otherLines.push_back(std::string(line)); }

    // Applies the collected labels to their numbers, picks the formatted name, and hands the
    // person out.
    AddressBookPerson finish() {
        if (!labels_.empty()) {
            // The numbers of each group, found once: a card of thousands of
            // labelled numbers reads in time linear in them.
            std::unordered_map<std::string, std::vector<size_t>> numbersOf;
            for (size_t i = 0; i < person_.phones.size(); ++i)
                if (!phoneGroups_[i].empty()) numbersOf[lowered(phoneGroups_[i])].push_back(i);
            for (auto& label : labels_) {
                auto found = numbersOf.find(lowered(label.group));
                if (found == numbersOf.end()) {
                    // A label whose group has no number is kept raw in otherLines, so writing
                    // carries it over.
                    person_.otherLines.push_back(std::move(label.line));
                    continue;
                }
                // Each label of a group sets all that group's numbers, and a later label of the
                // same group overwrites an earlier one.
                for (size_t i : found->second) person_.phones[i].label = label.text;
            }
        }
        bool named = !person_.firstName.empty() || !person_.lastName.empty() || !person_.middleName.empty() ||
                     !person_.prefix.empty() || !person_.suffix.empty();
        // FN is kept only when there is no name component and no organization; otherwise writing
        // rebuilds it from compositeName.
        if (!named && person_.organization.empty()) person_.formattedName = std::move(formatted_);
        open_ = false;
        // The moved-from person is replaced by the next begin().
        return std::move(person_);
    }

private:
    static std::string lowered(std::string_view text) {
        std::string out(text);
        for (char& c : out) c = lower(c);
        return out;
    }

    // Accepts raw base64 with an ENCODING=b or bare BASE64 parameter, or a data: URI whose header
    // before the comma contains ";base64"; any other form returns false.
    bool readPhoto(const Property& p) {
        std::optional<std::string> bytes;
        if (p.base64) {
            bytes = base64Decode(p.value);
        } else if (startsWithNoCase(p.value, "data:")) {
            size_t comma = p.value.find(',');
            if (comma != std::string_view::npos && containsNoCase(p.value.substr(0, comma), ";base64"))
                bytes = base64Decode(p.value.substr(comma + 1));
        }
        // Returning false, including for an empty decode, makes add() keep the line in otherLines.
        if (!bytes || bytes->empty()) return false;
        person_.imageData = std::move(*bytes);
        return true;
    }

    struct Label {
        std::string group, text, line;
    };
    AddressBookPerson person_;
    std::vector<std::string> phoneGroups_;
    std::vector<Label> labels_;
    std::vector<std::string_view> parts_;
    std::string formatted_;
    bool open_ = false;
};

// ---- writing ----------------------------------------------------------------------

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        case ';': out += "\\;"; break;
        case '\n': out += "\\n"; break;
        // Carriage returns are dropped, so a CRLF break becomes a single "\n" escape. Colons are
        // left unescaped.
        case '\r': break;
        default: out += c;
        }
    }
    return out;
}

// Appends one logical line, folded at 75 octets without cutting a UTF-8
// sequence, and CRLF.
void appendLine(std::string& out, std::string_view line) {
    // For example, a 200-byte ASCII line is cut into 75, 74 and 51 bytes, and each continuation is
    // prefixed with one blank.
    size_t width = foldWidth;
    while (line.size() > width) {
        size_t cut = width;
        while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        width = foldWidth - 1;
    }
    out.append(line);
    out += "\r\n";
}

const char* typesOfLabel(std::string_view label) {
    // The inverse of labelFromTypes for the built-in labels; a custom label returns nullptr and is
    // written as a grouped X-ABLabel instead.
    if (label == phone_label::mobile) return "CELL";
    if (label == phone_label::iphone) return "IPHONE";
    if (label == phone_label::home) return "HOME";
    if (label == phone_label::work) return "WORK";
    if (label == phone_label::main) return "MAIN";
    if (label == phone_label::homeFax) return "HOME,FAX";
    if (label == phone_label::workFax) return "WORK,FAX";
    if (label == phone_label::otherFax) return "FAX";
    if (label == phone_label::pager) return "PAGER";
    if (label == phone_label::other) return "OTHER";
    return nullptr;
}

std::string nameLine(const AddressBookPerson& person);
void appendPhones(std::string& out, const AddressBookPerson& person);
void appendPhoto(std::string& out, const AddressBookPerson& person);

const char* imageType(std::string_view bytes) {
    // The leading bytes pick the TYPE parameter for PHOTO; an unrecognized format gets none.
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "PNG";
    if (bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) return "JPEG";
    if (bytes.substr(0, 4) == "GIF8") return "GIF";
    return nullptr;
}



// The logical lines of a text, each with the span of bytes it was read from
// (its physical lines, folds and line end included).
class LineReader {
public:
    explicit LineReader(std::string_view text, size_t from = 0) : text_(text), pos_(from) {}

    // False at the end of the text.
    bool next() {
        if (pos_ >= text_.size()) return false;
        start_ = pos_;
        // The first physical line stays a view into the text and is copied into joined_ only when
        // a continuation must be appended, so lines that are not folded cost no copy.
        std::string_view logical = physical();
        owned_ = false;
        while (pos_ < text_.size()) {
            if (text_[pos_] == ' ' || text_[pos_] == '\t') {
                // a folded line: the break and one blank go away
                own(logical);
                // The one leading blank of the continuation is dropped.
                joined_.append(physical().substr(1));
            } else if (!current(logical).empty() && current(logical).back() == '=' &&
                       parseProperty(current(logical), probe_) && probe_.quotedPrintable) {
                // a quoted-printable soft break: "=" and the break go away
                own(logical);
                joined_.pop_back();
                joined_.append(physical());
            } else {
                break;
            }
        }
        // line_ may view joined_, so it is valid only until next() is called again.
        line_ = current(logical);
        return true;
    }
    std::string_view line() const { return line_; }
    size_t start() const { return start_; }  // where the line's bytes begin
    size_t end() const { return pos_; }      // just after its line end

private:
    std::string_view physical() {
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(pos_, end - pos_);
        // pos_ moves past the "\n", or stays at the end of a text whose last line has none.
        pos_ = end < text_.size() ? end + 1 : end;
        // The trailing CR is stripped, so both CRLF and LF endings read the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }
    void own(std::string_view logical) {
        if (!owned_) joined_.assign(logical);
        owned_ = true;
    }
    std::string_view current(std::string_view logical) const { return owned_ ? std::string_view(joined_) : logical; }

    std::string_view text_;
    size_t pos_ = 0, start_ = 0;
    std::string joined_;
    bool owned_ = false;
    std::string_view line_;
    Property probe_;
};

std::string nameLine(const AddressBookPerson& person) {
    // All five components are always written, even when empty.
    return "N:" + escape(person.lastName) + ";" + escape(person.firstName) + ";" + escape(person.middleName) + ";" +
           escape(person.prefix) + ";" + escape(person.suffix);
}

void appendPhones(std::string& out, const AddressBookPerson& person) {
    // Custom labels are numbered tel1, tel2 and so on within each card, so each TEL pairs with its
    // own X-ABLabel.
    int group = 0;
    for (const auto& phone : person.phones) {
        if (phone.label.empty()) {
            appendLine(out, "TEL:" + escape(phone.number));
        } else if (const char* types = typesOfLabel(phone.label)) {
            appendLine(out, std::string("TEL;TYPE=") + types + ":" + escape(phone.number));
        } else {
            std::string name = "tel" + std::to_string(++group);
            // The group prefix ties the number to the label, which finish() joins again on
            // reading.
            appendLine(out, name + ".TEL:" + escape(phone.number));
            appendLine(out, name + ".X-ABLabel:" + escape(phone.label));
        }
    }
}

void appendPhoto(std::string& out, const AddressBookPerson& person) {
    if (!person.hasImage()) return;
    const char* type = imageType(person.imageData);
    // The base64 is written as one logical line, and appendLine folds it.
    appendLine(out, std::string("PHOTO;ENCODING=b") + (type ? std::string(";TYPE=") + type : "") + ":" +
                        base64Encode(person.imageData));
}

// BEGIN and END count only with the value VCARD in any case, so BEGIN:VCALENDAR and its END lines
// pass through as ordinary lines.
bool isBegin(const Property& p) { return equalsNoCase(p.name, "BEGIN") && equalsNoCase(p.value, "VCARD"); }
bool isEnd(const Property& p) { return equalsNoCase(p.name, "END") && equalsNoCase(p.value, "VCARD"); }

} // namespace

namespace {

// Where each card of the text stands, with `property` for every property
// line inside a card: `open(start)` at a card's BEGIN line, `add(line,
// property)` for the lines inside it (`property` false for a line that is
// no property), `close(span)` at its END line or where the next card or
// the text begins.
template <class Open, class Add, class Close>
void walkCards(std::string_view text, Open open, Add add, Close close) {
    Property property;
    // A byte order mark stays outside the first card.
    LineReader reader(text, text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0);
    bool inCard = false;
    size_t cardStart = 0;
    while (reader.next()) {
        std::string_view line = reader.line();
        // Blank lines are skipped, inside cards as well.
        if (line.empty()) continue;
        if (!parseProperty(line, property)) {
            // A line that is no property is passed on inside a card and dropped outside one.
            if (inCard) add(line, static_cast<const Property*>(nullptr));
            continue;
        }
        if (isBegin(property)) {
            // A BEGIN inside an open card closes that card at the start of the BEGIN line, so a
            // card with no END still ends before the next one.
            if (inCard) close(VCardSpan{cardStart, reader.start()});
            inCard = true;
            cardStart = reader.start();
            open();
        } else if (isEnd(property)) {
            // The span of an ended card includes the END line and its line end; an END outside any
            // card is ignored.
            if (inCard) close(VCardSpan{cardStart, reader.end()});
            inCard = false;
        } else if (inCard) {
            add(line, static_cast<const Property*>(&property));
        }
    }
    // A card still open at the end of the text runs to the text's end.
    if (inCard) close(VCardSpan{cardStart, text.size()});
}

} // namespace

VCardFile VCard::read(std::string_view text) {
    VCardFile file;
    // Room for every card at once: growing a large list costs more than
    // counting its cards.
    size_t cards = 0;
    // Counting "END:" only estimates the number of cards; a bad estimate just lets the vectors
    // grow.
    for (size_t at = text.find("END:"); at != std::string_view::npos; at = text.find("END:", at + 4)) ++cards;
    file.people.reserve(cards + 1);
    file.cards.reserve(cards + 1);
    // people and cards grow together, so cards[i] is the span of people[i].
    forEach(text, [&file](AddressBookPerson&& person, VCardSpan span) {
        file.people.push_back(std::move(person));
        file.cards.push_back(span);
    });
    return file;
}

void VCard::forEach(std::string_view text, const std::function<void(AddressBookPerson&&, VCardSpan)>& each) {
    CardBuilder card;
    walkCards(
        text, [&] { card.begin(); },
        [&](std::string_view line, const Property* property) {
            // A line that is no property is kept as it stands; one that is goes through
            // CardBuilder::add.
            if (property) card.add(*property);
            else card.addUnreadable(line);
        },
        [&](VCardSpan span) { each(card.finish(), span); });
}

// Walks the same card structure as forEach but builds no person, keeping each card's span and its
// last valid X-RECORD-ID.
std::vector<VCardCardId> VCard::scanRecordIds(std::string_view text) {
    std::vector<VCardCardId> cards;
    std::int64_t id = 0;
    walkCards(
        text, [&] { id = 0; },
        [&](std::string_view, const Property* property) {
            if (property && equalsNoCase(property->name, "X-RECORD-ID")) {
                if (const std::int64_t read = recordIdOf(*property)) id = read;
            }
        },
        [&](VCardSpan span) { cards.push_back({span, id}); });
    return cards;
}

std::vector<AddressBookPerson> VCard::parse(std::string_view text) { return read(text).people; }

namespace {

bool sameName(const AddressBookPerson& a, const AddressBookPerson& b) {
    return a.lastName == b.lastName && a.firstName == b.firstName && a.middleName == b.middleName &&
           a.prefix == b.prefix && a.suffix == b.suffix;
}

} // namespace

void VCard::appendChanged(std::string& out, const AddressBookPerson& person, std::string_view card,
                          NameOrder compositeFormat) {
    // The old card is read back to know each field's previous value; anything but exactly one card
    // is written fresh with append().
    const VCardFile was = read(card);
    if (was.people.size() != 1) {
        append(out, person, compositeFormat);
        return;
    }
    const AddressBookPerson& old = was.people.front();
    // The groups whose X-ABLabel names a number's label.
    std::vector<std::string> phoneGroups;
    Property property;
    // A first pass collects the groups of TEL lines, so X-ABLabel lines of those groups are
    // handled with the numbers and any other X-ABLabel as an ordinary line.
    for (LineReader lines(card); lines.next();) {
        if (parseProperty(lines.line(), property) && equalsNoCase(property.name, "TEL") && !property.group.empty())
            phoneGroups.emplace_back(property.group);
    }
    auto isPhoneGroup = [&](std::string_view group) {
        for (const auto& g : phoneGroups)
            if (equalsNoCase(g, group)) return true;
        return false;
    };

    // Each flag marks a property already handled, so a repeated property in the old card is
    // written once, and rest() writes only what the card lacked.
    bool name = false, formatted = false, nickname = false, organization = false, phones = false, photo = false,
         recordId = false, phonetic[3] = {false, false, false};
    // Lines this book does not use are copied only when otherLines is unchanged; otherwise they
    // are dropped and rest() writes the person's otherLines instead.
    const bool othersKept = person.otherLines == old.otherLines;
    auto escaped = [](const char* key, const std::string& value) { return std::string(key) + ":" + escape(value); };
    // A text property: its line as read while the value is the same, a new
    // line when it changed, nothing when it was cleared.
    auto text = [&](std::string_view raw, bool& done, const char* key, const std::string& now,
                    const std::string& before) {
        if (!done && !now.empty()) {
            // raw holds the old line with its own folding and line end; a value cleared since then
            // writes nothing.
            if (now == before) out.append(raw);
            else appendLine(out, escaped(key, now));
        }
        done = true;
    };
    // Runs once, just before END (or at the end of a card without one), and writes every property
    // not yet handled; N and FN are written even when empty.
    auto rest = [&] {
        if (!name) appendLine(out, nameLine(person));
        if (!formatted) appendLine(out, escaped("FN", person.compositeName(compositeFormat)));
        if (!nickname && !person.nickname.empty()) appendLine(out, escaped("NICKNAME", person.nickname));
        if (!organization && !person.organization.empty()) appendLine(out, escaped("ORG", person.organization));
        const std::pair<const char*, const std::string*> phonetics[] = {
            {"X-PHONETIC-FIRST-NAME", &person.firstNamePhonetic},
            {"X-PHONETIC-MIDDLE-NAME", &person.middleNamePhonetic},
            {"X-PHONETIC-LAST-NAME", &person.lastNamePhonetic}};
        for (int i = 0; i < 3; ++i)
            if (!phonetic[i] && !phonetics[i].second->empty()) appendLine(out, escaped(phonetics[i].first, *phonetics[i].second));
        if (!phones) appendPhones(out, person);
        if (!photo) appendPhoto(out, person);
        if (!recordId && person.recordId > 0) appendLine(out, "X-RECORD-ID:" + std::to_string(person.recordId));
        if (!othersKept)
            for (const auto& other : person.otherLines) appendLine(out, other);
    };

    bool ended = false;
    for (LineReader lines(card); lines.next();) {
        // raw is the logical line's bytes, folds included; a last line with no line end gets CRLF
        // added.
        std::string raw(card.substr(lines.start(), lines.end() - lines.start()));
        if (raw.empty() || raw.back() != '\n') raw += "\r\n";
        std::string_view line = lines.line();
        if (line.empty()) {
            out += raw;
            continue;
        }
        if (!parseProperty(line, property)) {
            if (othersKept) out += raw;
            continue;
        }
        const std::string_view key = property.name;
        if (isBegin(property) || equalsNoCase(key, "VERSION")) {
            out += raw;
        } else if (isEnd(property)) {
            rest();
            out += raw;
            ended = true;
        } else if (equalsNoCase(key, "N")) {
            if (!name) {
                // N is copied when all five name components are unchanged, and rewritten
                // otherwise.
                if (sameName(person, old)) out += raw;
                else appendLine(out, nameLine(person));
            }
            name = true;
        } else if (equalsNoCase(key, "FN")) {
            if (!formatted) {
                // FN is copied only when both the composed name and formattedName are unchanged.
                if (person.compositeName(compositeFormat) == old.compositeName(compositeFormat) &&
                    person.formattedName == old.formattedName)
                    out += raw;
                else
                    appendLine(out, escaped("FN", person.compositeName(compositeFormat)));
            }
            formatted = true;
        } else if (equalsNoCase(key, "NICKNAME")) {
            text(raw, nickname, "NICKNAME", person.nickname, old.nickname);
        } else if (equalsNoCase(key, "ORG")) {
            text(raw, organization, "ORG", person.organization, old.organization);
        } else if (equalsNoCase(key, "X-PHONETIC-FIRST-NAME")) {
            text(raw, phonetic[0], "X-PHONETIC-FIRST-NAME", person.firstNamePhonetic, old.firstNamePhonetic);
        } else if (equalsNoCase(key, "X-PHONETIC-MIDDLE-NAME")) {
            text(raw, phonetic[1], "X-PHONETIC-MIDDLE-NAME", person.middleNamePhonetic, old.middleNamePhonetic);
        } else if (equalsNoCase(key, "X-PHONETIC-LAST-NAME")) {
            text(raw, phonetic[2], "X-PHONETIC-LAST-NAME", person.lastNamePhonetic, old.lastNamePhonetic);
        } else if (equalsNoCase(key, "TEL") || (equalsNoCase(key, "X-ABLABEL") && isPhoneGroup(property.group))) {
            // The numbers as read (types such as VOICE or PREF included)
            // while they are the same; else the new ones where they stood.
            if (person.phones == old.phones) {
                out += raw;
                phones = true;
            } else if (!phones) {
                appendPhones(out, person);
                phones = true;
            }
        } else if (equalsNoCase(key, "PHOTO") && old.hasImage()) {
            if (!photo) {
                if (person.imageData == old.imageData) out += raw;
                else appendPhoto(out, person);
            }
            photo = true;
        } else if (equalsNoCase(key, "X-RECORD-ID")) {
            // A record id of 0 drops the old line.
            if (!recordId && person.recordId > 0) {
                if (old.recordId == person.recordId) out += raw;
                else appendLine(out, "X-RECORD-ID:" + std::to_string(person.recordId));
            }
            recordId = true;
        } else if (othersKept) {
            out += raw;  // a property this book does not use
        }
    }
    // A card without an END line gets its missing properties and an END.
    if (!ended) {
        rest();
        out += "END:VCARD\r\n";
    }
}

void VCard::append(std::string& out, const AddressBookPerson& person, NameOrder compositeFormat) {
    std::string line;
    // Every card starts with BEGIN and VERSION 3.0, followed by N and FN even when they are empty.
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    appendLine(out, nameLine(person));
    appendLine(out, "FN:" + escape(person.compositeName(compositeFormat)));
    auto optional = [&](const char* name, const std::string& value) {
        if (!value.empty()) appendLine(out, std::string(name) + ":" + escape(value));
    };
    optional("NICKNAME", person.nickname);
    optional("ORG", person.organization);
    optional("X-PHONETIC-FIRST-NAME", person.firstNamePhonetic);
    optional("X-PHONETIC-MIDDLE-NAME", person.middleNamePhonetic);
    optional("X-PHONETIC-LAST-NAME", person.lastNamePhonetic);
    appendPhones(out, person);
    appendPhoto(out, person);
    // Only a positive record id is written, as on reading, where 0 means none.
    if (person.recordId > 0) appendLine(out, "X-RECORD-ID:" + std::to_string(person.recordId));
    for (const auto& other : person.otherLines) appendLine(out, other);
    out += "END:VCARD\r\n";
}

std::string VCard::write(const std::vector<AddressBookPerson>& people, NameOrder compositeFormat) {
    std::string out;
    // About 160 bytes are reserved per card; longer cards just make the string grow.
    out.reserve(people.size() * 160);
    for (const auto& person : people) append(out, person, compositeFormat);
    return out;
}

} // namespace vk
