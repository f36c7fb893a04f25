#pragma once

#include <string>

#include "platform/render/Geometry.h"

namespace vk {

class NavigationController;
struct PicAdvertModel;

// The service's web pages that the earning screens open, and the way they
// open them. Main thread only.
struct EarnPages {
    // "<scheme>://<host>:<port>/h5": the service's web base.
    static std::string webBase();
    // The web base, "/" and the page, with the user query.
    static std::string pageWithUserInfo(const std::string& page);
    // The ad's own page with the user query and "&PicID=<id>"; "" when the
    // ad has no page address (empty or blanks).
    static std::string adPage(const PicAdvertModel& ad);
    // The web view of a pushed page: the screen's width, and its height
    // less the bars on system 8.0 and later (the full height before).
    static Size webViewSize();
    // Pushes a web-page screen for the address, animated (nothing for "").
    static void open(NavigationController* navigation, const std::string& address);
};

} // namespace vk
