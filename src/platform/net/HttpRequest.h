#pragma once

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

    Method method = Method::get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;      // POST and PUT (DELETE too when not empty)
    double timeout = 60;   // seconds for the whole exchange
    CachePolicy cachePolicy = CachePolicy::useCache;
};

} // namespace vk
