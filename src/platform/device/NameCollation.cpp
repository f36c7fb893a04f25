#include "platform/device/NameCollation.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string_view>

#include <mutex>
#include <unordered_map>

#include <unicode/alphaindex.h>
#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "platform/core/Log.h"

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
    void appendKey(std::string& key, const std::string& part) const {
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(part);
        uint8_t buffer[256];
        int32_t length = collator->getSortKey(text, buffer, sizeof buffer);
        if (length <= static_cast<int32_t>(sizeof buffer)) {
            key.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
            return;
        }
        std::string large(static_cast<size_t>(length), '\0');
        collator->getSortKey(text, reinterpret_cast<uint8_t*>(large.data()), length);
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
    const FamilyNameReading* reading = c > 0 ? familyNameReading(static_cast<char32_t>(c)) : nullptr;
    auto sortName = [&](const std::string& part) {
        if (&part != first || !reading) return part;
        return std::string(name.substr(0, at)) + reading->sortsAs + std::string(name.substr(at + 3));
    };
    if (first == &person.organization || first == &person.formattedName) {
        impl_->appendKey(key, sortName(*first));
    } else {
        for (const std::string* part : parts)
            if (!part->empty()) impl_->appendKey(key, sortName(*part));
    }
    if (reading) impl_->appendKey(key, *first);
}

namespace {

// One person in the sort: what most comparisons need side by side (the
// key's first bytes, the record id), so that sorting a large book reads
// few places in memory.
struct SortEntry {
    static constexpr std::size_t kHeadWords = 2;
    static constexpr std::size_t kHeadBytes = 8 * kHeadWords;
    std::uint64_t head[kHeadWords];  // the key's first bytes, big-endian, zero-padded
    std::size_t offset;              // the key in the buffer of all keys
    std::size_t length;
    std::int64_t recordId;
    std::size_t index;
};

std::uint64_t bigEndianAt(std::string_view key, std::size_t from) {
    std::uint64_t word = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        word = word << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return word;
}

} // namespace

std::vector<size_t> NameCollation::order(const std::vector<AddressBookPerson>& people, NameOrder order) const {
    std::string keys;
    keys.reserve(people.size() * 24);  // two Chinese characters take about that
    std::vector<SortEntry> entries;
    entries.reserve(people.size());
    for (std::size_t i = 0; i < people.size(); ++i) {
        const std::size_t offset = keys.size();
        appendSortKey(keys, people[i], order);
        entries.push_back({{}, offset, keys.size() - offset, people[i].recordId, i});
    }
    const std::string_view all = keys;
    for (auto& entry : entries) {
        const std::string_view key = all.substr(entry.offset, entry.length);
        for (std::size_t w = 0; w < SortEntry::kHeadWords; ++w) entry.head[w] = bigEndianAt(key, 8 * w);
    }
    // Heads compare as their zero-padded bytes do. Equal heads of keys of
    // the same length that fit in them are equal keys; else the rest of the
    // keys decide. Then the record ids.
    std::sort(entries.begin(), entries.end(), [all](const SortEntry& a, const SortEntry& b) {
        for (std::size_t w = 0; w < SortEntry::kHeadWords; ++w)
            if (a.head[w] != b.head[w]) return a.head[w] < b.head[w];
        if (a.length != b.length || a.length > SortEntry::kHeadBytes) {
            const int c = all.substr(a.offset, a.length).compare(all.substr(b.offset, b.length));
            if (c != 0) return c < 0;
        }
        return a.recordId < b.recordId;
    });
    std::vector<size_t> index;
    index.reserve(entries.size());
    for (const auto& entry : entries) index.push_back(entry.index);
    return index;
}

void NameCollation::sort(std::vector<AddressBookPerson>& people, NameOrder nameOrder) const {
    std::vector<AddressBookPerson> sorted;
    sorted.reserve(people.size());
    for (size_t i : order(people, nameOrder)) sorted.push_back(std::move(people[i]));
    people = std::move(sorted);
}

} // namespace vk
