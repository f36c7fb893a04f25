#include "account/ServicePageScreen.h"

#include <cstdlib>

#include "common/AppInfo.h"
#include "common/BaseWebViewController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "service/ProjDataConfig.h"
#include "service/UserModuleData.h"

namespace vk {

namespace {
// The status and navigation bars above a pushed screen.
constexpr double kBarsHeight = 64;
constexpr int kBarsExcludedSinceMajor = 8;
} // namespace

std::string ServicePageScreen::address(const std::string& page) {
    return UserModuleData::getURLStringWithUserInfo(ProjDataConfig::GET_WEB_URL() + "/" + page);
}

std::shared_ptr<BaseWebViewController> ServicePageScreen::make(const std::string& page) {
    const Rect screen = Screen::main().bounds();
    const int major = std::atoi(AppInfo::sysVersion().c_str());
    auto web = ViewController::make<BaseWebViewController>();
    web->setUrlString(address(page));
    web->setWebViewSize({screen.width, major >= kBarsExcludedSinceMajor ? screen.height - kBarsHeight : screen.height});
    return web;
}

} // namespace vk
