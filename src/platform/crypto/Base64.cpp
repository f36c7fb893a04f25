/*
 * Base64 through OpenSSL's EVP coding, fed kChunk bytes at a time so each call's int length stays
 * small. Encoding uses the stateless block encoder. Decoding first rejects any character outside
 * the alphabet, padding and white space, then runs the update calls and one final call through a
 * single decode context.
 */
#include "platform/crypto/Base64.h"

#include <algorithm>
#include <memory>

#include <openssl/evp.h>

namespace vk::crypto {

namespace {
// EVP_EncodeBlock and EVP_DecodeUpdate take int lengths.
constexpr std::size_t kChunk = 12 * 1024;
} // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Four characters per started group of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    // A full chunk of 12288 bytes encodes to 16384 characters; the extra byte holds the NUL that
    // EVP_EncodeBlock writes after them.
    unsigned char buffer[kChunk / 3 * 4 + 1];
    while (!bytes.empty()) {
        // kChunk is a multiple of 3, so every chunk except the last ends on a whole group and no
        // padding appears in the middle of the output.
        const std::size_t n = std::min(bytes.size(), kChunk); // a multiple of 3 unless last
        const int written = EVP_EncodeBlock(buffer, reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<int>(n));
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(written));
        bytes.remove_prefix(n);
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    // The decoder itself also takes "-" as an end mark; accept only the
    // alphabet, padding and white space.
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!ok) return std::nullopt;
    }
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
    if (!ctx) return std::nullopt;
    EVP_DecodeInit(ctx.get());
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned char buffer[kChunk / 4 * 3 + 80];
    while (!text.empty()) {
        const std::size_t n = std::min(text.size(), kChunk);
        int written = 0;
        // The context carries a partial group over to the next chunk, so chunk edges need not fall
        // on group boundaries. A negative return marks invalid input.
        if (EVP_DecodeUpdate(ctx.get(), buffer, &written, reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int>(n)) < 0) {
            return std::nullopt;
        }
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(written));
        text.remove_prefix(n);
    }
    int written = 0;
    if (EVP_DecodeFinal(ctx.get(), buffer, &written) < 0) return std::nullopt;
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(written));
    return out;
}

} // namespace vk::crypto
