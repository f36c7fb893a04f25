#include "platform/net/RedirectPolicy.h"

#include "platform/net/Url.h"

namespace vk {

bool RedirectPolicy::allows(HttpRequest::Method method, const std::string& from, const std::string& to) {
    auto source = Url::parse(from);
    auto target = Url::parse(to);
    if (!source || !target) return false;
    auto webScheme = [](const std::string& scheme) { return scheme == "http" || scheme == "https"; };
    if (!webScheme(target->scheme())) return false;
    if (method == HttpRequest::Method::get) return true;
    if (source->scheme() == "https" && target->scheme() != "https") return false;
    return source->host() == target->host();
}

} // namespace vk
