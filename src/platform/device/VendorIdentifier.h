#pragma once

#include <string>
#include <string_view>

namespace vk {

// The identifier of one vendor's apps on this device, as UUID text
// (8-4-4-4-12 upper-case hexadecimal digits).
class VendorIdentifier {
public:
    // Made from the machine's identifier (the systemd or D-Bus machine-id
    // file): the same on every run of this machine, another on another
    // machine or for another vendor, and the machine's identifier cannot be
    // read back from it. A machine without one gets a random identifier.
    static std::string forVendor(std::string_view vendor);

    // The name-based UUID (SHA-1, version 5) of the vendor and a machine
    // identifier; a random UUID (version 4) when `machineId` is empty.
    static std::string make(std::string_view vendor, std::string_view machineId);
};

} // namespace vk
