/*
 * Builds a read-only search index over every model of the given groups, counted in order across
 * groups as one position. Lowered names and raw numbers are appended to one shared string, and
 * each entry keeps only offsets and lengths into it. match filters positions by handing each
 * entry's views to the query. place maps a position back to its group and row through the group
 * start list.
 */
#include "contacts/ContactSearchIndex.h"

#include <algorithm>

#include "contacts/ContactQuery.h"

namespace vk {

// Counts the models first so the entry vector is reserved once. Offsets and lengths are stored as
// 32-bit values.
std::shared_ptr<const ContactSearchIndex> ContactSearchIndex::make(const std::vector<ABGroup>& groups) {
    auto index = std::make_shared<ContactSearchIndex>();
    std::size_t models = 0;
    for (const auto& group : groups) models += group.people.size();
    index->entries_.reserve(models);
    index->groupStarts_.reserve(groups.size());
    // One buffer is reused for every name; lowerCaseInto writes each lowered name into it before
    // it is copied into text_.
    std::string lowered;
    for (const auto& group : groups) {
        // The start is pushed before the group's models, so an empty group shares its start with
        // the next one: sizes 2, 0, 3 give starts 0, 2, 2.
        index->groupStarts_.push_back(static_cast<std::uint32_t>(index->entries_.size()));
        for (const auto& model : group.people) {
            Entry& entry = index->entries_.emplace_back();
            if (model.compositeName) {
                ContactQuery::lowerCaseInto(*model.compositeName, lowered);
                entry.hasName = true;
                entry.name = static_cast<std::uint32_t>(index->text_.size());
                entry.nameLength = static_cast<std::uint32_t>(lowered.size());
                index->text_ += lowered;
            }
            // Numbers are stored as given, not lowered.
            if (model.phoneNumber) {
                entry.hasNumber = true;
                entry.number = static_cast<std::uint32_t>(index->text_.size());
                entry.numberLength = static_cast<std::uint32_t>(model.phoneNumber->size());
                index->text_ += *model.phoneNumber;
            }
        }
    }
    // text_ grew by appends with no reserve, so spare capacity is dropped here.
    index->text_.shrink_to_fit();
    return index;
}

bool ContactSearchIndex::matches(const ContactQuery& query, std::uint32_t position) const {
    const Entry& entry = entries_[position];
    const std::string_view text = text_;
    std::optional<std::string_view> name, number;
    // A missing name or number reaches the query as nullopt rather than an empty view.
    if (entry.hasName) name = text.substr(entry.name, entry.nameLength);
    if (entry.hasNumber) number = text.substr(entry.number, entry.numberLength);
    return query.matchesLowered(name, number);
}

std::vector<std::uint32_t> ContactSearchIndex::match(const ContactQuery& query,
                                                     const std::vector<std::uint32_t>* among) const {
    std::vector<std::uint32_t> found;
    // An empty query matches nothing, not everything.
    if (query.empty()) return found;
    if (among) {
        for (std::uint32_t position : *among)
            if (position < entries_.size() && matches(query, position)) found.push_back(position);
    } else {
        for (std::uint32_t position = 0; position < entries_.size(); ++position)
            if (matches(query, position)) found.push_back(position);
    }
    found.shrink_to_fit();
    return found;
}

std::pair<std::size_t, std::size_t> ContactSearchIndex::place(std::uint32_t position) const {
    // The last group that starts at or before the position.
    auto after = std::upper_bound(groupStarts_.begin(), groupStarts_.end(), position);
    // Positions 2 to 4 with starts 0, 2, 2: upper_bound(2) points past the end, so group 2 and row
    // 0 are returned and the empty group 1 is skipped.
    const auto group = static_cast<std::size_t>(after - groupStarts_.begin()) - 1;
    return {group, position - groupStarts_[group]};
}

} // namespace vk
