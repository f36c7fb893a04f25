/*
 * Keeps the mall tab's single web-page screen in step with the held user's mall address,
 * rebuilding it only when that address changes. It also holds the rule prompt, whose second button
 * stores a never-again flag in the user defaults.
 */
#include "share/EMallNaviViewController.h"

#include <memory>

#include "model/UserGlobal.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Scope.h"
#include "screens/BaseWebViewController.h"
#include "service/ADShareModuleData.h"
#include "service/UserModuleData.h"

namespace vk {

EMallNaviViewController::EMallNaviViewController() = default;

std::string EMallNaviViewController::mallAddress() {
    auto user = UserGlobal::sharedUserGlobal().userModel();
    // No user or no ShopURL gives an empty shop, which getURLStringWithUserInfo turns into the
    // query alone.
    const std::string shop = user && user->ShopURL ? *user->ShopURL : std::string();
    return UserModuleData::getURLStringWithUserInfo(shop);
}

void EMallNaviViewController::viewWillAppear(bool animated) {
    BaseNavigationController::viewWillAppear(animated);
    const std::string address = mallAddress();
    // currentURLStr_ starts empty and never equals a string, so the first appearance always builds
    // the page; an emptied stack is rebuilt too.
    if (currentURLStr_ == address && !viewControllers().empty()) return;
    auto page = std::make_shared<BaseWebViewController>();
    page->setWebViewType(BaseWebViewTypeRoot);
    page->setUrlString(address);
    page->setWebViewSize(BaseWebViewController::pageSizeUnderBars());
    // Replaces the whole stack without animation, dropping any page pushed over the old one.
    setViewControllers({page}, false);
    currentURLStr_ = address;
}

void EMallNaviViewController::requestRule() {
    scope().keep(ADShareModuleData::requestRuleWithAdvertPosID(
        AdvertPosMallRule, nullptr,
        scope().guard([this](const std::optional<RootModel>& rule) {
            // No rule, no tip or an empty tip shows nothing.
            if (!rule || !rule->tip || rule->tip->empty()) return;
            auto alert =
                View::make<AlertView>("提示", *rule->tip, "取消", std::vector<std::string>{"不再提示"},
                                      scope().guard([this](int index) { alertViewClickedButtonAtIndex(index); }));
            alert->show();
        }),
        nullptr));
}

void EMallNaviViewController::alertViewClickedButtonAtIndex(long buttonIndex) {
    // Only index 1, the "不再提示" button, stores the flag; other indexes leave it as it is.
    if (buttonIndex != 1) return;
    auto defaults = UserDefaults::standard();
    defaults->setBool(kNoLongerPromptKey, true);
    defaults->synchronize();
}

} // namespace vk
