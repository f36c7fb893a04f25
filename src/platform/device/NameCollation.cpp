#include "platform/device/NameCollation.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include "platform/core/Log.h"

namespace vk {

struct NameCollation::Impl {
    std::unique_ptr<icu::Collator> collator;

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

NameCollation::NameCollation(const std::string& locale) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator.reset(icu::Collator::createInstance(icu::Locale::createFromName(locale.c_str()), status));
    if (U_FAILURE(status) || !impl_->collator) {
        log::warning("address book: no collation for " + locale + "; using the root collation");
        status = U_ZERO_ERROR;
        impl_->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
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
    const std::size_t start = key.size();
    key += '\x01';
    bool named = false;
    for (const std::string* part : parts) {
        if (part->empty()) continue;
        impl_->appendKey(key, *part);
        named = true;
    }
    if (!named && !person.organization.empty()) {
        impl_->appendKey(key, person.organization);
        named = true;
    }
    if (!named && !person.formattedName.empty()) {
        impl_->appendKey(key, person.formattedName);
        named = true;
    }
    if (!named) key[start] = '\x02';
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
