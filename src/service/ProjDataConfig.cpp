/*
 * Builds the service's API and web addresses from the settings, reading them again on every call.
 */
#include "service/ProjDataConfig.h"

#include "platform/storage/Settings.h"
#include "service/SettingKeys.h"

namespace vk {

namespace {
constexpr const char* kDefaultScheme = "http";
constexpr const char* kApiPath = "Api";
constexpr const char* kWebPath = "h5";

// "<scheme>://<host>:<port>/" of the service.
std::string serviceRoot() {
    auto settings = Settings::current();
    std::string scheme = kDefaultScheme;
    // Absent: the default. Present (or ill-typed): it must name a scheme we
    // speak, else the settings fail loudly.
    auto configured = settings->tryOptionalText(setting::serviceScheme);
    // An empty result means the key is present but ill-typed, so choice is asked and fails. A held
    // value means a scheme is set, and it must be http or https.
    if (!configured || configured.value()) scheme = settings->choice(setting::serviceScheme, {"http", "https"});
    std::string host = settings->text(setting::serviceHost);
    // A host such as "::1" becomes "[::1]"; one already starting with "[" is left as it is.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    const auto port = settings->integer(setting::servicePort, 1, 65535);
    return scheme + "://" + host + ":" + std::to_string(port) + "/";
}
} // namespace

std::string ProjDataConfig::GET_BASE_URL() { return serviceRoot() + kApiPath + "/"; }

std::string ProjDataConfig::GET_WEB_URL() { return serviceRoot() + kWebPath; }

std::string ProjDataConfig::GET_FULL_PATH(const std::string& path) {
    // For "//pay" the start is 2 and the result is the base plus "pay"; an empty or all-"/" path
    // gives the base alone.
    const size_t start = path.find_first_not_of('/');
    return GET_BASE_URL() + (start == std::string::npos ? std::string() : path.substr(start));
}

} // namespace vk
