#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device/AddressBookPerson.h"

namespace vk {

// Sorts people by name the way the phone's language orders them: ICU's
// collation for a locale ("zh_CN" puts Chinese names in pinyin order).
//
// A person sorts by the name parts in the given order (family name first:
// family, given, middle), skipping empty ones; without any, by the
// organization, then the card's display name. People without any name come
// last. Equal names keep the order of their record ids.
class NameCollation {
public:
    // Falls back to the root collation when the locale has none.
    explicit NameCollation(const std::string& locale);
    ~NameCollation();
    NameCollation(const NameCollation&) = delete;
    NameCollation& operator=(const NameCollation&) = delete;

    // Bytes that compare (as unsigned bytes) in name order.
    std::string sortKey(const AddressBookPerson& person, NameOrder order) const;
    // The same bytes, appended to `key`.
    void appendSortKey(std::string& key, const AddressBookPerson& person, NameOrder order) const;
    // The positions of the people in name order.
    std::vector<size_t> order(const std::vector<AddressBookPerson>& people, NameOrder order) const;
    void sort(std::vector<AddressBookPerson>& people, NameOrder order) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vk
