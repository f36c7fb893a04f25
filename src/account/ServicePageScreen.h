#pragma once

#include <memory>
#include <string>

namespace vk {

class BaseWebViewController;

// The service's own pages that the account screens open (level, help,
// beginner's guide, about): the web base, "/" and the page, with the user
// query, in a web-page screen below the bars.
struct ServicePageScreen {
    // "<web base>/<page>" with the user query.
    static std::string address(const std::string& page);
    // A web-page screen for the page: the screen's width, and its height
    // less the bars on system 8.0 and later (the full height before).
    static std::shared_ptr<BaseWebViewController> make(const std::string& page);
};

} // namespace vk
