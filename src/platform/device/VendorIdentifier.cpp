/*
 * Makes a vendor's device identifier: forVendor passes the first non-empty machine-id file to
 * make, which hashes vendor and id into a version 5 UUID, or uses random bytes for a version 4
 * one; uuidText sets the version and variant bits and prints the bytes as upper-case hex.
 */
#include "platform/device/VendorIdentifier.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "platform/core/AsciiText.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Random.h"
#include "platform/storage/FileIO.h"

namespace vk {

namespace {

constexpr const char* kMachineIdFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

// Puts the version in the high nibble of byte 6 (0xAB with version 5 becomes 0x5B) and sets byte
// 8's top two bits to 10; hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups.
std::string uuidText(std::array<std::uint8_t, 16> bytes, int version) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | (version << 4));
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    std::string text;
    char digits[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
    }
    return text;
}

} // namespace

std::string VendorIdentifier::make(std::string_view vendor, std::string_view machineId) {
    std::array<std::uint8_t, 16> bytes{};
    if (machineId.empty()) {
        const std::string random = crypto::randomBytes(bytes.size());
        for (size_t i = 0; i < bytes.size() && i < random.size(); ++i) bytes[i] = static_cast<std::uint8_t>(random[i]);
        return uuidText(bytes, 4);
    }
    std::string name(vendor);
    // The NUL separator keeps vendor "ab" with id "c" apart from vendor "a" with id "bc".
    name.push_back('\0');
    name.append(machineId);
    const auto digest = crypto::sha1(name);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = digest[i];
    return uuidText(bytes, 5);
}

std::string VendorIdentifier::forVendor(std::string_view vendor) {
    for (const char* file : kMachineIdFiles) {
        if (auto text = readFile(file)) {
            const std::string id = asciiTrimmed(*text);
            if (!id.empty()) return make(vendor, id);
        }
    }
    return make(vendor, {});
}

} // namespace vk
