#pragma once

#include <optional>
#include <string>

namespace vk {
class Settings;
}

namespace vk::localservice {

// Where the local stand-in listens.
struct LocalAddress {
    std::string host;  // as the settings write it: "127.0.0.1" or "localhost"
    int port = 0;
};

// The settings' service when it is the local stand-in: plain http (or no
// scheme) on this machine's loopback address, with a port. Nothing when the
// settings name another service (another host, https) or give no usable
// address; `why` then says which.
std::optional<LocalAddress> localAddressFor(const Settings& settings, std::string* why = nullptr);

} // namespace vk::localservice
