#include "localservice/LocalAddress.h"

#include "platform/storage/Settings.h"
#include "service/SettingKeys.h"

namespace vk::localservice {

namespace {

bool isLoopbackName(const std::string& host) { return host == "127.0.0.1" || host == "localhost"; }

std::optional<LocalAddress> refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
}

} // namespace

std::optional<LocalAddress> localAddressFor(const Settings& settings, std::string* why) {
    auto host = settings.tryText(setting::serviceHost);
    if (!host) return refuse(why, host.error().message);
    if (!isLoopbackName(host.value()))
        return refuse(why, "the settings name the service at " + host.value() + ", not this machine");
    auto scheme = settings.tryOptionalText(setting::serviceScheme);
    if (!scheme) return refuse(why, scheme.error().message);
    if (scheme.value() && *scheme.value() != "http")
        return refuse(why, "the settings ask for " + *scheme.value() + "; the local stand-in speaks plain http");
    auto port = settings.tryInteger(setting::servicePort, 1, 65535);
    if (!port) return refuse(why, port.error().message);
    return LocalAddress{host.value(), static_cast<int>(port.value())};
}

} // namespace vk::localservice
