/*
 * Computes MD5 and SHA-1 digests through OpenSSL's one-shot EVP_Digest into fixed-size arrays, and
 * spells bytes as lower-case hex.
 */
#include "platform/crypto/Digest.h"

#include <memory>

#include <openssl/evp.h>

namespace vk::crypto {

namespace {

// N must equal the digest size of md, as it does for both callers: 16 for MD5 and 20 for SHA-1.
template <std::size_t N>
std::array<std::uint8_t, N> digest(const EVP_MD* md, std::string_view bytes) {
    std::array<std::uint8_t, N> out{};
    unsigned int length = 0;
    // EVP_Digest only fails on allocation failure; the digest then stays zero.
    EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, md, nullptr);
    return out;
}

} // namespace

Md5Digest md5(std::string_view bytes) { return digest<16>(EVP_md5(), bytes); }

Sha1Digest sha1(std::string_view bytes) { return digest<20>(EVP_sha1(), bytes); }

std::string hexLower(const std::uint8_t* bytes, std::size_t length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // The high nibble comes first, so the byte 0xa7 becomes "a7".
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0f]);
    }
    return out;
}

std::string md5Hex(std::string_view bytes) {
    const auto d = md5(bytes);
    return hexLower(d.data(), d.size());
}

} // namespace vk::crypto
