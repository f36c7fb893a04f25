#include "platform/device/NameCollation.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

#include <mutex>
#include <unordered_map>

#include <unicode/alphaindex.h>
#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "platform/core/Log.h"
#include "platform/device/NameSortKeys.h"
#include "platform/device/PinyinReadingTable.h"

namespace vk {

namespace {

// Family names read otherwise than their common reading: the initial they
// are listed under, and a character of that reading they sort as.
struct FamilyNameReading {
    char32_t character;
    char initial;
    const char* sortsAs;
};
constexpr FamilyNameReading kFamilyNameReadings[] = {
    {U'曾', 'Z', "增"}, {U'解', 'X', "谢"}, {U'仇', 'Q', "求"}, {U'朴', 'P', "瓢"},
    {U'查', 'Z', "渣"}, {U'能', 'N', "乃"}, {U'乐', 'Y', "月"}, {U'单', 'S', "善"},
};

const FamilyNameReading* familyNameReading(char32_t c) {
    for (const auto& reading : kFamilyNameReadings)
        if (reading.character == c) return &reading;
    return nullptr;
}

// The name as it is read out: each ideograph by its pinyin in lower-case
// letters without tones, a blank between it and what stands next to it;
// every other character as it is. Latin and Chinese names then compare
// letter by letter ("lee" before "luo").
void appendReading(std::string& reading, std::string_view name) {
    bool afterSyllable = false;
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t start = at;
        UChar32 c = 0;
        int32_t i = static_cast<int32_t>(at);
        U8_NEXT(reinterpret_cast<const uint8_t*>(name.data()), i, static_cast<int32_t>(name.size()), c);
        at = static_cast<std::size_t>(i);
        const bool read = c >= static_cast<UChar32>(pinyin::kFirstReadIdeograph) &&
                          c <= static_cast<UChar32>(pinyin::kLastReadIdeograph);
        if ((read || afterSyllable) && !reading.empty() && reading.back() != ' ' && c != ' ') reading += ' ';
        if (read) {
            reading += pinyin::kSyllables[pinyin::kSyllableOf[static_cast<char32_t>(c) - pinyin::kFirstReadIdeograph]];
        } else {
            reading.append(name.substr(start, at - start));
        }
        afterSyllable = read;
    }
}

// Marks before a name's first letter that do not decide where it is listed.
bool isLeadingMark(UChar32 c) {
    if (u_ispunct(c)) return true;
    const auto category = u_charType(c);
    return category == U_MATH_SYMBOL || category == U_CURRENCY_SYMBOL || category == U_MODIFIER_SYMBOL ||
           category == U_OTHER_SYMBOL;
}

} // namespace

char NameCollation::familyNameInitial(char32_t character) {
    const FamilyNameReading* reading = familyNameReading(character);
    return reading ? reading->initial : 0;
}

struct NameCollation::Impl {
    std::unique_ptr<icu::Collator> collator;
    // The same at its first strength, for names as read out: letters alone
    // decide there, not their case or accents.
    std::unique_ptr<icu::Collator> readingCollator;
    // The letters of the locale's index ("A" to "Z" by pinyin for Chinese).
    std::unique_ptr<icu::AlphabeticIndex> index;
    std::vector<char> bucketLetters;
    // The index letter of each first character met so far.
    mutable std::mutex lettersMutex;
    mutable std::unordered_map<char32_t, char> letters;

    // The index letter of a name's first character: 'A' to 'Z', or '#'.
    char letterOf(UChar32 c) const {
        if (const FamilyNameReading* reading = familyNameReading(static_cast<char32_t>(c))) return reading->initial;
        if (c < 0x80) {
            if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c) : '#';
        }
        std::lock_guard lock(lettersMutex);
        auto found = letters.find(static_cast<char32_t>(c));
        if (found != letters.end()) return found->second;
        char letter = '#';
        if (index) {
            UErrorCode status = U_ZERO_ERROR;
            const int32_t bucket = index->getBucketIndex(icu::UnicodeString(c), status);
            if (U_SUCCESS(status) && bucket >= 0 && static_cast<std::size_t>(bucket) < bucketLetters.size())
                letter = bucketLetters[static_cast<std::size_t>(bucket)];
        }
        letters.emplace(static_cast<char32_t>(c), letter);
        return letter;
    }

    // Appends the part's collation key with its terminating zero byte, so
    // that keys of several parts compare part by part.
    void appendKey(std::string& key, std::string_view part) const { appendKey(*collator, key, part); }
    void appendReadingKey(std::string& key, std::string_view reading) const {
        appendKey(readingCollator ? *readingCollator : *collator, key, reading);
    }
    static void appendKey(const icu::Collator& by, std::string& key, std::string_view part) {
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(part.data(), static_cast<int32_t>(part.size())));
        uint8_t buffer[256];
        int32_t length = by.getSortKey(text, buffer, sizeof buffer);
        if (length <= static_cast<int32_t>(sizeof buffer)) {
            key.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
            return;
        }
        std::string large(static_cast<size_t>(length), '\0');
        by.getSortKey(text, reinterpret_cast<uint8_t*>(large.data()), length);
        key += large;
    }
};

namespace {
std::atomic<size_t> collationsMade{0};
} // namespace

size_t NameCollation::made() { return collationsMade; }

NameCollation::NameCollation(const std::string& locale) : impl_(std::make_unique<Impl>()) {
    ++collationsMade;
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator.reset(icu::Collator::createInstance(icu::Locale::createFromName(locale.c_str()), status));
    if (U_FAILURE(status) || !impl_->collator) {
        log::warning("address book: no collation for " + locale + "; using the root collation");
        status = U_ZERO_ERROR;
        impl_->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (impl_->collator) {
        impl_->readingCollator.reset(impl_->collator->clone());
        if (impl_->readingCollator) impl_->readingCollator->setStrength(icu::Collator::PRIMARY);
    }
    status = U_ZERO_ERROR;
    auto index = std::make_unique<icu::AlphabeticIndex>(icu::Locale::createFromName(locale.c_str()), status);
    if (U_SUCCESS(status)) index->resetBucketIterator(status);
    while (U_SUCCESS(status) && index->nextBucket(status)) {
        std::string label;
        index->getBucketLabel().toUTF8String(label);
        const bool letter = label.size() == 1 && label[0] >= 'A' && label[0] <= 'Z';
        impl_->bucketLetters.push_back(letter ? label[0] : '#');
    }
    if (U_SUCCESS(status)) impl_->index = std::move(index);
}

NameCollation::~NameCollation() = default;

std::shared_ptr<const NameCollation> NameCollation::shared(const std::string& locale) {
    static std::mutex mutex;
    static std::vector<std::pair<std::string, std::shared_ptr<const NameCollation>>> made;
    std::lock_guard lock(mutex);
    for (const auto& [name, collation] : made)
        if (name == locale) return collation;
    auto collation = std::make_shared<const NameCollation>(locale);
    made.emplace_back(locale, collation);
    return collation;
}

std::string NameCollation::sortKey(const AddressBookPerson& person, NameOrder order) const {
    std::string key;
    appendSortKey(key, person, order);
    return key;
}

void NameCollation::appendSortKey(std::string& key, const AddressBookPerson& person, NameOrder order) const {
    const std::string* parts[3];
    if (order == NameOrder::LastNameFirst) {
        parts[0] = &person.lastName, parts[1] = &person.firstName, parts[2] = &person.middleName;
    } else {
        parts[0] = &person.firstName, parts[1] = &person.middleName, parts[2] = &person.lastName;
    }
    const std::string* first = nullptr;
    for (const std::string* part : parts)
        if (!first && !part->empty()) first = part;
    if (!first && !person.organization.empty()) first = &person.organization;
    if (!first && !person.formattedName.empty()) first = &person.formattedName;
    if (!first) {
        key += '\x02';
        return;
    }
    // The index letter first, so that each letter's names stand together
    // whatever their script, "#" after "Z"; then the names themselves.
    std::string_view name = *first;
    std::size_t at = 0;
    UChar32 c = 0;
    while (at < name.size()) {
        int32_t i = static_cast<int32_t>(at);
        U8_NEXT(reinterpret_cast<const uint8_t*>(name.data()), i, static_cast<int32_t>(name.size()), c);
        if (c < 0 || !isLeadingMark(c)) break;
        at = static_cast<std::size_t>(i);
        c = 0;
    }
    const char letter = c > 0 ? impl_->letterOf(c) : '#';
    key += '\x01';
    key += letter == '#' ? '[' : letter;
    // A family name read otherwise sorts by that reading (each of them is
    // three bytes of UTF-8), then by itself.
    const FamilyNameReading* family = c > 0 ? familyNameReading(static_cast<char32_t>(c)) : nullptr;
    auto sortName = [&](const std::string& part) {
        if (&part != first || !family) return part;
        return std::string(name.substr(0, at)) + family->sortsAs + std::string(name.substr(at + 3));
    };
    const std::string* alone[] = {first};
    const bool named = first != &person.organization && first != &person.formattedName;
    const std::span<const std::string* const> compared = named ? std::span<const std::string* const>(parts)
                                                               : std::span<const std::string* const>(alone);
    // Within the letter the names as read out, part by part, so that Latin
    // and Chinese names interleave; a name that ends there before one that
    // goes on. Then the names themselves, in the locale's order (the
    // characters of one reading, in Chinese by their tones).
    std::string reading;
    for (const std::string* part : compared) {
        if (part->empty()) continue;
        reading.clear();
        appendReading(reading, sortName(*part));
        impl_->appendReadingKey(key, reading);
    }
    key += '\x01';
    for (const std::string* part : compared)
        if (!part->empty()) impl_->appendKey(key, sortName(*part));
    if (family) impl_->appendKey(key, *first);
}

std::vector<size_t> NameCollation::order(const std::vector<AddressBookPerson>& people, NameOrder order) const {
    NameSortKeys keys;
    keys.reserve(people.size());
    for (const auto& person : people) keys.add(*this, person, order);
    return keys.order();
}

void NameCollation::sort(std::vector<AddressBookPerson>& people, NameOrder nameOrder) const {
    std::vector<AddressBookPerson> sorted;
    sorted.reserve(people.size());
    for (size_t i : order(people, nameOrder)) sorted.push_back(std::move(people[i]));
    people = std::move(sorted);
}

} // namespace vk
