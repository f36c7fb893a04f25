#pragma once

#include <optional>
#include <string>

namespace vk {

// One number of the address book as the dial screen matches it: the
// person's whole name (when the book has one) and one of their numbers.
struct DialContact {
    std::optional<std::string> compositeName;
    std::string phoneNumber;
};

} // namespace vk
