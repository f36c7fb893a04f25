#pragma once

#include <string>

namespace vk {

// Where the service's API lives, from the settings: the scheme
// (service.scheme, "http" when absent), host (service.host) and port
// (service.port).
class ProjDataConfig {
public:
    // "<scheme>://<host>:<port>/Api/"; it ends in "/", so a command's
    // address is this base, the command name and ".aspx". An IPv6 host is
    // written in brackets.
    static std::string GET_BASE_URL();
    // "<scheme>://<host>:<port>/h5", the base of the service's web pages
    // (no "/" at the end: a page is added as "/" and its name).
    static std::string GET_WEB_URL();
    // The API base followed by `path`, with one "/" between them however
    // many "/" the path starts with.
    static std::string GET_FULL_PATH(const std::string& path);
};

} // namespace vk
