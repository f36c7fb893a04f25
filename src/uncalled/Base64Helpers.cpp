/*
 * Encodes bytes as Base64 through crypto::base64Encode and decodes Base64 in two ways.
 * dataWithBase64EncodedString decodes character by character with its own state.
 * Base64::decodeString checks the text, rebuilds the padding and hands it to crypto::base64Decode.
 * Both use kAlphabet to tell alphabet characters from the rest.
 */
#include "uncalled/Base64Helpers.h"

#include <array>
#include <cstdint>

#include "platform/crypto/Base64.h"

namespace vk {

namespace {

constexpr std::array<std::int8_t, 256> makeAlphabet() {
    std::array<std::int8_t, 256> table{};
    // Every byte outside the alphabet maps to -1, including "=" and every byte from 0x80.
    for (auto& v : table) v = -1;
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(letters[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kAlphabet = makeAlphabet();

int sextet(char c) { return kAlphabet[static_cast<unsigned char>(c)]; }

} // namespace

std::string Base64Helpers::base64Encoding(std::string_view data) { return crypto::base64Encode(data); }

std::string Base64Helpers::base64EncodingWithLineLength(std::string_view data, std::size_t lineLength) {
    const std::string text = crypto::base64Encode(data);
    if (lineLength == 0) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 4 + 1);
    std::size_t line = 0;
    // The encoded text is padded to a multiple of 4, so each append takes a full group. lineLength
    // 10 breaks after 12 characters; lineLength 76 breaks after 76.
    for (std::size_t i = 0; i < text.size(); i += 4) {
        out.append(text, i, 4);
        line += 4;
        if (line >= lineLength) {
            out.push_back('\n');
            line = 0;
        }
    }
    return out;
}

std::string Base64Helpers::dataWithBase64EncodedString(OptionalText text) {
    if (!text) return {};
    for (char c : *text) {
        if (static_cast<unsigned char>(c) >= 0x80) return {};
    }
    std::string out;
    out.reserve(text->size() / 4 * 3);
    int pending[4] = {};
    int count = 0;
    for (char c : *text) {
        if (c == '=') {
            if (count == 1 || count == 2) {
                out.push_back(static_cast<char>((pending[0] << 2) | (pending[1] >> 4)));
            } else if (count == 3) {
                out.push_back(static_cast<char>((pending[0] << 2) | (pending[1] >> 4)));
                out.push_back(static_cast<char>(((pending[1] & 0x0f) << 4) | (pending[2] >> 2)));
            }
            return out;
        }
        const int v = sextet(c);
        if (v < 0) continue;
        // Example: "TWE=" leaves T, W and E pending at "=", giving the two bytes "Ma".
        pending[count++] = v;
        if (count == 4) {
            out.push_back(static_cast<char>((pending[0] << 2) | (pending[1] >> 4)));
            out.push_back(static_cast<char>(((pending[1] & 0x0f) << 4) | (pending[2] >> 2)));
            out.push_back(static_cast<char>(((pending[2] & 0x03) << 6) | pending[3]));
            count = 0;
            pending[1] = pending[2] = pending[3] = 0;
        }
    }
    return out;
}

std::string Base64::decodeString(std::string_view text) {
    std::string symbols;
    symbols.reserve(text.size());
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') continue;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c == '=') {
            // A third "=" fails, and any alphabet character after an "=" fails on the next check.
            if (++padding > 2) return {};
            continue;
        }
        if (sextet(c) < 0 || padding > 0) return {};
        symbols.push_back(c);
    }
    if (symbols.size() % 4 == 1) return {};
    // Padding is rebuilt from the count, not taken from the text: "TWE" and "TWE=" both become
    // "TWE=" and decode to "Ma". A remainder of 1 was rejected above, since one character cannot
    // hold a byte.
    symbols.append((4 - symbols.size() % 4) % 4, '=');
    return crypto::base64Decode(symbols).value_or(std::string());
}

} // namespace vk
