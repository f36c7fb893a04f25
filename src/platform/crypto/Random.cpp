/*
 * Draws bytes from OpenSSL's RAND_bytes and throws std::runtime_error if the generator fails or
 * the count exceeds INT_MAX.
 */
#include "platform/crypto/Random.h"

#include <climits>
#include <stdexcept>

#include <openssl/rand.h>

namespace vk::crypto {

std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (count > static_cast<std::size_t>(INT_MAX) ||
        RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("the secure random generator failed");
    return bytes;
}

std::uint32_t randomNonNegative31() {
    const std::string bytes = randomBytes(4);
    std::uint32_t value = 0;
    // The four bytes are read big-endian, and the mask clears the top bit, giving a value from 0
    // to 2^31 - 1.
    for (unsigned char b : bytes) value = (value << 8) | b;
    return value & 0x7fffffffu;
}

} // namespace vk::crypto
