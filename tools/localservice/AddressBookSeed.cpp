/*
 * Creates an address-book file from the sample list, and only when the target does not exist yet.
 * It points the global AddressBookStore configuration at the target with authorization granted,
 * opens the book, adds each person and saves. Whatever happened, it then restores the earlier
 * configuration, so later users of the store keep their own. The first failure to open, add or
 * save stops the work and becomes the reason.
 */
#include "localservice/AddressBookSeed.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/device/AddressBookStore.h"

namespace vk::localservice {

bool seedAddressBook(const std::filesystem::path& dataDir, const std::filesystem::path& target, std::string* why) {
    std::error_code error;
    // An existing target counts as success. An error while checking whether it exists returns
    // false without setting why.
    if (std::filesystem::exists(target, error) || error) return !error;
    std::ifstream in(dataDir / "addressbook.json");
    // Parsing with exceptions off turns a missing or malformed file into a discarded value, which
    // fails the list check like any non-list.
    const nlohmann::json people = nlohmann::json::parse(in, nullptr, false);
    if (!people.is_array()) {
        if (why) *why = "the sample address book " + (dataDir / "addressbook.json").string() + " is not a list";
        return false;
    }
    const AddressBookConfiguration before = AddressBookStore::configuration();
    AddressBookConfiguration configuration = before;
    configuration.file = target;
    configuration.authorization = AddressBookAuthorization::Authorized;
    AddressBookStore::configure(configuration);
    std::string openError;
    auto book = AddressBookStore::open(&openError);
    std::optional<std::string> failed = book ? std::nullopt : std::optional<std::string>(openError);
    for (std::size_t i = 0; book && !failed && i < people.size(); ++i) {
        const auto& entry = people[i];
        AddressBookPerson person;
        person.lastName = entry.value("last", "");
        person.firstName = entry.value("first", "");
        for (const auto& phone : entry.value("phones", nlohmann::json::array())) {
            // Phone entries that are not strings are skipped, and every kept number gets the
            // mobile label.
            if (phone.is_string()) person.phones.push_back({phone_label::mobile, phone.get<std::string>()});
        }
        if (auto added = book->addPerson(person); !added) failed = added.error().message;
    }
    if (book && !failed) {
        if (auto saved = book->save(); !saved) failed = saved.error().message;
    }
    AddressBookStore::configure(before);
    if (failed && why) *why = "the sample address book could not be written to " + target.string() + ": " + *failed;
    return !failed;
}

} // namespace vk::localservice
