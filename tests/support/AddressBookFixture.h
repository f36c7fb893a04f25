#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device/AddressBookStore.h"

namespace vk::test {

// A person of the test address book: family name, given name, numbers.
inline AddressBookPerson bookPerson(std::string last, std::string first, std::vector<std::string> numbers = {}) {
    AddressBookPerson p;
    p.lastName = std::move(last);
    p.firstName = std::move(first);
    for (auto& number : numbers) p.phones.push_back({"mobile", std::move(number)});
    return p;
}

// Makes `file` the address book, with access granted, and writes the people
// into it.
inline void seedAddressBook(const std::filesystem::path& file, std::vector<AddressBookPerson> people) {
    AddressBookConfiguration configuration;
    configuration.file = file;
    configuration.authorization = AddressBookAuthorization::Authorized;
    AddressBookStore::configure(configuration);
    auto store = AddressBookStore::open();
    ASSERT_NE(store, nullptr);
    for (auto& p : people) ASSERT_TRUE(store->addPerson(p));
    ASSERT_TRUE(store->save());
}

} // namespace vk::test
