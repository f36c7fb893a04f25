#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/StringHelpers.h"

namespace vk {

// Base64 of data (raw bytes held in std::string / std::string_view).
struct Base64Helpers {
    // Standard alphabet (RFC 4648), "=" padding, no line breaks.
    static std::string base64Encoding(std::string_view data);

    // The same text with a line feed after each 4-character group that brings
    // the line to `lineLength` characters or more (none when 0); lines are
    // multiples of 4 and a line feed may end the text.
    static std::string base64EncodingWithLineLength(std::string_view data, std::size_t lineLength);

    // Forgiving decoding: characters outside the alphabet are skipped, every
    // 4 characters give 3 bytes, the first "=" ends decoding (after 1 byte
    // with 1 or 2 characters pending, 2 bytes with 3), an incomplete last
    // group without "=" is dropped. Empty for an absent text or one holding
    // any non-ASCII byte.
    static std::string dataWithBase64EncodedString(OptionalText text);
};

// Strict decoding of Base64 text.
struct Base64 {
    // CR LF pairs and lone LF are skipped; at most two "=", only at the end;
    // a last group of 2 or 3 characters gives 1 or 2 bytes. Empty for an
    // empty text or when any other character occurs (a lone CR included) or a
    // single character is left over.
    static std::string decodeString(std::string_view text);
};

} // namespace vk
