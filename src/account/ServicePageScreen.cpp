/*
 * Builds web-page screens for the service's pages. address joins the configured web base, a slash
 * and the page name, then passes the result through UserModuleData to add the user's info. make
 * puts that address in a BaseWebViewController sized to the area under the bars.
 */
#include "account/ServicePageScreen.h"

#include "platform/ui/ViewController.h"
#include "screens/BaseWebViewController.h"
#include "service/ProjDataConfig.h"
#include "service/UserModuleData.h"

namespace vk {

std::string ServicePageScreen::address(const std::string& page) {
    return UserModuleData::getURLStringWithUserInfo(ProjDataConfig::GET_WEB_URL() + "/" + page);
}

std::shared_ptr<BaseWebViewController> ServicePageScreen::make(const std::string& page) {
    auto web = ViewController::make<BaseWebViewController>();
    web->setUrlString(address(page));
    web->setWebViewSize(BaseWebViewController::pageSizeUnderBars());
    return web;
}

} // namespace vk
