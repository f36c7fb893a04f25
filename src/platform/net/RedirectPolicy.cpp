#include "platform/net/RedirectPolicy.h"

#include <algorithm>
#include <cctype>

#include "platform/net/Url.h"

namespace vk {

namespace {

bool sameHost(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool isDefaultPort(const Url& url) {
    return (url.scheme() == "http" && url.port() == 80) || (url.scheme() == "https" && url.port() == 443);
}

} // namespace

bool RedirectPolicy::allows(HttpRequest::Method method, const std::string& from, const std::string& to) {
    auto source = Url::parse(from);
    auto target = Url::parse(to);
    if (!source || !target) return false;
    auto webScheme = [](const std::string& scheme) { return scheme == "http" || scheme == "https"; };
    if (!webScheme(target->scheme())) return false;
    if (method == HttpRequest::Method::get) return true;
    if (!sameHost(source->host(), target->host())) return false;
    // The same origin: scheme, host and port (an unwritten port is the
    // scheme's own, so "http://h" and "http://h:80" are one origin).
    if (source->scheme() == target->scheme()) return source->port() == target->port();
    // The one move between origins: from plain http on its own port to
    // https on its own port of the same host. Never towards a weaker scheme.
    return source->scheme() == "http" && target->scheme() == "https" && isDefaultPort(*source) &&
           isDefaultPort(*target);
}

} // namespace vk
