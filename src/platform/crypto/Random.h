#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vk::crypto {

// Bytes from the crypto library's secure random generator.
std::string randomBytes(std::size_t count);
// A random unsigned 31-bit number from the same source.
std::uint32_t randomNonNegative31();

} // namespace vk::crypto
