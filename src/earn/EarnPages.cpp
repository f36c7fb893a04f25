/*
 * Derives the service's web addresses from the configured API base and opens them in a pushed
 * web-view screen sized to the space under the bars.
 */
#include "earn/EarnPages.h"

#include "model/PicAdvertModel.h"
#include "platform/ui/NavigationController.h"
#include "screens/BaseWebViewController.h"
#include "service/ProjDataConfig.h"
#include "service/UserModuleData.h"
#include "text/StringHelpers.h"

namespace vk {

namespace {
constexpr const char* kEarnApiPath = "Api/";
constexpr const char* kEarnWebPath = "h5";
} // namespace

std::string EarnPages::webBase() {
    std::string base = ProjDataConfig::GET_BASE_URL();  // ".../Api/"
    // A trailing "Api/" is cut, so "<base>/Api/" becomes "<base>/" before "h5" is added; a base
    // without that ending is kept whole.
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, kEarnApiPath) == 0) base.resize(base.size() - 4);
    return base + kEarnWebPath;
}

std::string EarnPages::pageWithUserInfo(const std::string& page) {
    return UserModuleData::getURLStringWithUserInfo(webBase() + "/" + page);
}

std::string EarnPages::adPage(const PicAdvertModel& ad) {
    // An ad with no page address gives "", which open then ignores.
    if (StringHelpers::isNullOrEmpty(ad.URL)) return {};
    return UserModuleData::getAdPageURLString(ad.URL, ad.PicID);
}

Size EarnPages::webViewSize() { return BaseWebViewController::pageSizeUnderBars(); }

void EarnPages::open(NavigationController* navigation, const std::string& address) {
    // A null navigation controller or an empty address pushes nothing.
    if (!navigation || address.empty()) return;
    auto web = std::make_shared<BaseWebViewController>();
    web->setUrlString(address);
    web->setWebViewSize(webViewSize());
    navigation->push(web, true);
}

} // namespace vk
