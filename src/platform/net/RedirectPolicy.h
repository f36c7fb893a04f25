#pragma once

#include <string>

#include "platform/net/HttpRequest.h"

namespace vk {

// Which redirects a request may follow. A request that sends a body (a POST
// carries the user's id and password hash) stays on its origin: the same
// scheme, host and port, an unwritten port counting as the scheme's own.
// The only exception is the move from http on port 80 to https on port 443
// of the same host; it never moves to a weaker scheme or another port. A
// GET of a picture or page may move between http and https hosts, at most
// kMaxRedirects times.
class RedirectPolicy {
public:
    static constexpr long kMaxRedirects = 5;

    // `from` is the address that answered with the redirect, `to` the
    // absolute address it names.
    static bool allows(HttpRequest::Method method, const std::string& from, const std::string& to);
};

} // namespace vk
