#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk::crypto {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks) of raw
// bytes.
std::string base64Encode(std::string_view bytes);

// Decodes standard Base64. Line breaks and other white space are skipped;
// padding must be correct. Nothing for any other character or a truncated
// group.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace vk::crypto
