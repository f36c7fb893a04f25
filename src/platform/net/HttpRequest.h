#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vk {

// One request for HttpClient::send.
struct HttpRequest {
    enum class Method { get, post, put, del };  // del: DELETE
    enum class CachePolicy {
        useCache,             // a fresh cached reply of a GET answers at once
        reloadIgnoringCache,  // always asks the server
    };

    // Limits on the reply's body, counted after decoding: a service reply is a
    // few hundred KB at most; pictures and pages may be larger.
    static constexpr std::size_t kReplyLimit = std::size_t{8} << 20;
    static constexpr std::size_t kPictureReplyLimit = std::size_t{32} << 20;

    Method method = Method::get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;      // POST and PUT (DELETE too when not empty)
    double timeout = 60;   // seconds for the whole exchange
    CachePolicy cachePolicy = CachePolicy::useCache;
    // A reply body larger than this stops the transfer with `tooLarge`.
    std::size_t maxReplyBytes = kReplyLimit;
};

} // namespace vk
