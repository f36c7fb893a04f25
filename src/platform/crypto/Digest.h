#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk::crypto {

using Md5Digest = std::array<std::uint8_t, 16>;
using Sha1Digest = std::array<std::uint8_t, 20>;

// Digests of raw bytes (a std::string_view over any byte buffer).
Md5Digest md5(std::string_view bytes);
Sha1Digest sha1(std::string_view bytes);

// The MD5 digest as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

// Bytes as lower-case hexadecimal, two digits per byte.
std::string hexLower(const std::uint8_t* bytes, std::size_t length);

} // namespace vk::crypto
