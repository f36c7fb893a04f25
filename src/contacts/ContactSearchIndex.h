#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contacts/ABDataManager.h"

namespace vk {

class ContactQuery;

// What a search of the contact list compares, for each model of its groups
// in their order (its position): the name in lower case and the number.
// Made once per reading of the book, off the main thread; never changes
// after, so searches on any thread share it. About 40 bytes a model.
class ContactSearchIndex {
public:
    static std::shared_ptr<const ContactSearchIndex> make(const std::vector<ABGroup>& groups);

    std::size_t size() const { return entries_.size(); }

    // The positions of the models that match, in order: among `among`
    // (positions in order) when given, else among all.
    std::vector<std::uint32_t> match(const ContactQuery& query, const std::vector<std::uint32_t>* among) const;

    // The group of a position and its row in that group.
    std::pair<std::size_t, std::size_t> place(std::uint32_t position) const;

private:
    struct Entry {
        std::uint32_t name = 0;  // the lower-case name in text_
        std::uint32_t nameLength = 0;
        std::uint32_t number = 0;  // the number in text_
        std::uint32_t numberLength = 0;
        bool hasName = false;
        bool hasNumber = false;
    };
    bool matches(const ContactQuery& query, std::uint32_t position) const;

    std::string text_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> groupStarts_;  // the first position of each group
};

} // namespace vk
