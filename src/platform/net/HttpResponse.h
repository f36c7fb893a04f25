#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpError.h"

namespace vk {

// What a request came to: a reply (any status) or a transport error.
struct HttpResponse {
    int status = 0;            // 0 when no reply arrived
    std::string url;           // the address that answered, after redirects
    std::string contentType;   // the full Content-Type header
    std::string mimeType;      // Content-Type in lower case, without parameters
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    std::string body;
    HttpError error;

    bool hasSuccessStatus() const { return !error.isError() && status >= 200 && status <= 299; }
    // The value of the last header of that name (any case), "" when none.
    std::string header(const std::string& name) const;
};

} // namespace vk
