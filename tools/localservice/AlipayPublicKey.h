#pragma once

#include <optional>
#include <string>

namespace vk {
class Settings;
}

namespace vk::localservice {

// The public half (PEM "PUBLIC KEY" text) of the merchant's Alipay signing
// key that the settings hold (`alipay.privateKey`, the Base64 body of a
// PKCS#8 RSA key): what the stand-in checks the app's signed orders with.
// Nothing when the settings hold no key that can be read (the sample's
// fake value, an absent key). The private key is neither kept nor logged.
std::optional<std::string> alipayPublicKeyOf(const Settings& settings);

} // namespace vk::localservice
