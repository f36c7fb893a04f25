/*
 * Holds the share tab's fixed target table and derives per-user values from the global user
 * holder. When nobody is logged in, both the invite code and the invitation address fall back to
 * the default merchant code stored in settings. Addresses start with the project's web base.
 * shareFor turns a ShareURL reply into the share handed to the share manager.
 */
#include "share/ShareTargets.h"

#include <algorithm>
#include <cctype>

#include "model/UserGlobal.h"
#include "platform/render/Image.h"
#include "platform/storage/Settings.h"
#include "service/ProjDataConfig.h"
#include "service/SettingKeys.h"
#include "text/StringHelpers.h"

namespace vk {

namespace {

constexpr const char* kSmsTarget = "通讯录";
constexpr const char* kIconName = "vlk_icon";

std::string defaultMerchantCode() { return Settings::current()->text(setting::defaultMerchantCode); }

bool isWebAddress(const std::string& link) {
    std::string head = link.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return (head.rfind("http://", 0) == 0 && link.size() > 7) || (head.rfind("https://", 0) == 0 && link.size() > 8);
}

} // namespace

const std::array<ShareTargets::Target, 5>& ShareTargets::buttons() {
    // Built on first call and shared afterwards; titles must stay unique, since targetNamed
    // matches by title.
    static const std::array<Target, 5> targets{{
        {"微信好友", 1, "WeChatFrientShare"},
        {"朋友圈", 4, "WeChatSqureShare"},
        {"QQ好友", 2, "QQFrientShare"},
        {"QQ空间", 5, "QQZoneShare"},
        {kSmsTarget, 7, "ContactShare"},
    }};
    return targets;
}

std::optional<ShareTargets::Target> ShareTargets::targetNamed(const std::string& title) {
    for (const auto& target : buttons())
        if (title == target.title) return target;
    // These two have an empty event, so shareBtnClicked logs no analytics event for them.
    if (title == "腾讯微博") return Target{"腾讯微博", 3, ""};
    if (title == "新浪微博") return Target{"新浪微博", 6, ""};
    return std::nullopt;
}

std::string ShareTargets::inviteCode() {
    auto user = UserGlobal::sharedUserGlobal().userModel();
    if (!user) return defaultMerchantCode();
    return "C" + StringHelpers::toStringWith(user->userId);
}

std::string ShareTargets::invitationAddress() {
    auto user = UserGlobal::sharedUserGlobal().userModel();
    const std::string id = user ? StringHelpers::toStringWith(user->userId) : defaultMerchantCode();
    return ProjDataConfig::GET_WEB_URL() + "/fx/?UserID=" + id;
}

std::string ShareTargets::captionText(const std::string& code) { return "扫二维码，面对面快速邀请\n注册时输入邀请码:" + code; }

std::string ShareTargets::helpAddress() { return ProjDataConfig::GET_WEB_URL() + "/help"; }

ShareHelperModel ShareTargets::shareFor(const std::string& title, const ShareWayModel& reply) {
    ShareHelperModel share;
    share.title = reply.Title.value_or("");
    share.content = reply.Content.value_or("");
    const std::string link = reply.URL.value_or("");
    // A missing or non-web link falls back to the help page, so a share always carries an address.
    share.url = isWebAddress(link) ? link : helpAddress();
    if (title != kSmsTarget) share.image = Image::named(kIconName);
    return share;
}

} // namespace vk
