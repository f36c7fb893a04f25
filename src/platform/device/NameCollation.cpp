#include "platform/device/NameCollation.h"

#include <algorithm>
#include <numeric>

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
    const std::string* parts[3];
    if (order == NameOrder::LastNameFirst) {
        parts[0] = &person.lastName, parts[1] = &person.firstName, parts[2] = &person.middleName;
    } else {
        parts[0] = &person.firstName, parts[1] = &person.middleName, parts[2] = &person.lastName;
    }
    std::string key(1, '\x01');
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
    if (!named) key[0] = '\x02';
    return key;
}

std::vector<size_t> NameCollation::order(const std::vector<AddressBookPerson>& people, NameOrder order) const {
    std::vector<std::string> keys;
    keys.reserve(people.size());
    for (const auto& person : people) keys.push_back(sortKey(person, order));
    std::vector<size_t> index(people.size());
    std::iota(index.begin(), index.end(), 0);
    std::sort(index.begin(), index.end(), [&](size_t a, size_t b) {
        if (int c = keys[a].compare(keys[b]); c != 0) return c < 0;
        return people[a].recordId < people[b].recordId;
    });
    return index;
}

void NameCollation::sort(std::vector<AddressBookPerson>& people, NameOrder nameOrder) const {
    std::vector<AddressBookPerson> sorted;
    sorted.reserve(people.size());
    for (size_t i : order(people, nameOrder)) sorted.push_back(std::move(people[i]));
    people = std::move(sorted);
}

} // namespace vk
