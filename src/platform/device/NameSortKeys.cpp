#include "platform/device/NameSortKeys.h"

#include <algorithm>
#include <string_view>

#include "platform/device/NameCollation.h"

namespace vk {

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

void NameSortKeys::reserve(std::size_t people) {
    keys_.reserve(people * 40);  // a two-character Chinese name takes about that
    entries_.reserve(people);
}

void NameSortKeys::add(const NameCollation& collation, const AddressBookPerson& person, NameOrder order) {
    const std::size_t offset = keys_.size();
    collation.appendSortKey(keys_, person, order);
    entries_.push_back({offset, keys_.size() - offset, person.recordId});
}

std::vector<std::size_t> NameSortKeys::order() const {
    const std::string_view all = keys_;
    std::vector<SortEntry> entries;
    entries.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        SortEntry& entry = entries.emplace_back(SortEntry{{}, e.offset, e.length, e.recordId, i});
        const std::string_view key = all.substr(e.offset, e.length);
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
    std::vector<std::size_t> positions;
    positions.reserve(entries.size());
    for (const auto& entry : entries) positions.push_back(entry.index);
    return positions;
}

} // namespace vk
