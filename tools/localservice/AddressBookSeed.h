#pragma once

#include <filesystem>
#include <string>

namespace vk::localservice {

// Writes the sample address book (addressbook.json of the data folder: a
// list of {"last", "first", "phones"}) as the address-book file `target`
// when there is none there yet; an existing file is never touched. Returns
// false, with the reason, when the sample cannot be read or written.
bool seedAddressBook(const std::filesystem::path& dataDir, const std::filesystem::path& target, std::string* why);

} // namespace vk::localservice
