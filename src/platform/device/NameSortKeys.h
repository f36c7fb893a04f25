#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/AddressBookPerson.h"

namespace vk {

class NameCollation;

// The name order of many people whose keys are taken one at a time, as a
// book is read: each person's sort key (NameCollation) and record id are
// kept, the person need not be. order() gives what NameCollation::order
// gives for the same people.
class NameSortKeys {
public:
    void reserve(std::size_t people);
    void add(const NameCollation& collation, const AddressBookPerson& person, NameOrder order);
    std::size_t size() const { return entries_.size(); }
    // The positions (in the order they were added) in name order; equal
    // names by record id.
    std::vector<std::size_t> order() const;

private:
    struct Entry {
        std::size_t offset;  // the key in keys_
        std::size_t length;
        std::int64_t recordId;
    };
    std::string keys_;
    std::vector<Entry> entries_;
};

} // namespace vk
