/*
 * Scans the fields from the end, comparing names case-insensitively, so the last field of that
 * name wins; "" when none.
 */
#include "platform/net/HttpResponse.h"

#include <strings.h>

namespace vk {

std::string HttpResponse::header(const std::string& name) const {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (strcasecmp(it->first.c_str(), name.c_str()) == 0) return it->second;
    return {};
}

} // namespace vk
