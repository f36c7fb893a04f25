/*
 * Keeps one lazily made share manager that configures the share client from the settings, maps a
 * target's display name to a platform, builds that platform's content and starts the share. Each
 * shareMode call stores new success and failure blocks and bumps currentShare_. The client's
 * completion carries that number back to finished, which acts only for the latest share. The
 * missing-app alerts route their button presses back through the shared instance.
 */
#include "share/ShareManage.h"

#include <map>
#include <utility>

#include "platform/clients/WechatClient.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "service/SettingKeys.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

std::shared_ptr<ShareManage>& instanceSlot() {
    // The slot is allocated once and never freed, so it stays valid even during static
    // destruction.
    static auto* slot = new std::shared_ptr<ShareManage>();
    return *slot;
}

ShareConfiguration configurationFromSettings() {
    auto settings = Settings::current();
    ShareConfiguration configuration;
    configuration.appKey = settings->text(setting::sharingAppKey);
    configuration.wechatAppId = settings->text(setting::wechatAppId);
    configuration.wechatAppSecret = settings->text(setting::wechatAppSecret);
    configuration.qqAppId = settings->text(setting::qqAppId);
    configuration.qqAppKey = settings->text(setting::qqAppKey);
    configuration.linkUrl = settings->text(setting::shareLinkUrl);
    // Logging is on and the client's own completion toast is off; finished shows its own warning
    // instead.
    configuration.logEnabled = true;
    configuration.showsCompletionToast = false;
    // These five targets are hidden when their app is not installed; Sina Weibo, Sms and Tencent
    // Weibo are not listed.
    configuration.hiddenWhenNotInstalled = {SharePlatform::WechatSession, SharePlatform::WechatTimeline,
                                            SharePlatform::WechatFavorite, SharePlatform::QQ, SharePlatform::Qzone};
    return configuration;
}

constexpr const char* kMissingAppTitle = "温馨提醒";
constexpr const char* kCancelTitle = "取消";
constexpr long kInstallWechatButton = 1;

// The alert that the app behind a share target is missing; its buttons go to
// the manager.
void showMissingApp(const std::string& message, std::vector<std::string> otherTitles) {
    auto alert = View::make<AlertView>(kMissingAppTitle, message, kCancelTitle, std::move(otherTitles), [](int index) {
        ShareManage::sharedShareManage().alertViewClickedButtonAtIndex(index);
    });
    alert->show();
}

} // namespace

ShareManage& ShareManage::sharedShareManage() {
    auto& slot = instanceSlot();
    // Made on first use and again after resetSharedForTesting; each new instance reconfigures the
    // share client.
    if (!slot) slot.reset(new ShareManage());
    return *slot;
}

void ShareManage::resetSharedForTesting() { instanceSlot().reset(); }

ShareManage::ShareManage() { ShareClient::shared().configure(configurationFromSettings()); }

bool ShareManage::canBeShareWX() {
    if (ShareClient::shared().isPlatformInstalled(SharePlatform::WechatSession)) return true;
    // Only the WeChat alert has the install button, at index 1.
    showMissingApp("您的客户端还没有安装微信", {"马上去安装微信"});
    return false;
}

bool ShareManage::canBeShareQQ() {
    if (ShareClient::shared().isPlatformInstalled(SharePlatform::QQ)) return true;
    // With no other titles, this alert offers only cancel.
    showMissingApp("您的客户端还没有安装手机QQ", {});
    return false;
}

void ShareManage::alertViewClickedButtonAtIndex(long buttonIndex) {
    // Any other index does nothing.
    if (buttonIndex == kInstallWechatButton) Application::shared().openExternalURL(WechatClient::appInstallUrl());
}

std::optional<SharePlatform> ShareManage::platformForTarget(const std::string& name) {
    static const std::map<std::string, SharePlatform> targets{
        {"微信好友", SharePlatform::WechatSession}, {"朋友圈", SharePlatform::WechatTimeline},
        {"微信收藏", SharePlatform::WechatFavorite}, {"QQ好友", SharePlatform::QQ},
        {"QQ空间", SharePlatform::Qzone},           {"新浪微博", SharePlatform::SinaWeibo},
        {"通讯录", SharePlatform::Sms},             {"腾讯微博", SharePlatform::TencentWeibo},
    };
    auto found = targets.find(name);
    // An unknown name, including an empty one, gives no platform.
    if (found == targets.end()) return std::nullopt;
    return found->second;
}

ShareContent ShareManage::contentForPlatform(SharePlatform platform, const ShareHelperModel& share) {
    ShareContent content;
    content.text = share.content;
    // Text and image go to every platform; defaultImage is never copied.
    content.image = share.image;
    switch (platform) {
    case SharePlatform::WechatSession:
    case SharePlatform::WechatTimeline:
    case SharePlatform::WechatFavorite:
    case SharePlatform::QQ:
    case SharePlatform::Qzone:
        content.url = share.url;
        content.title = share.title;
        break;
    // Sina Weibo takes the link without the title; Sms and Tencent Weibo get text and image only.
    case SharePlatform::SinaWeibo:
        content.url = share.url;
        break;
    case SharePlatform::Sms:
    case SharePlatform::TencentWeibo:
        break;
    }
    return content;
}

std::string ShareManage::messageForResponseCode(int responseCode) {
    static const std::map<int, std::string> messages{
        {400, "授权用户token错误"},
        {505, "用户被封禁"},
        {510, "发送失败（由于内容不符合要求或者其他原因）"},
        {5007, "发送内容为空"},
        {5016, "分享内容重复"},
        {5020, "授权之后没有得到用户uid"},
        {5027, "token过期"},
        {5050, "网络错误,请检查网络"},
        {5052, "取消分享成功"},
        {5053, "用户没有登录"},
    };
    auto found = messages.find(responseCode);
    // Codes outside the table give an empty message.
    return found == messages.end() ? std::string() : found->second;
}

void ShareManage::shareMode(const ShareHelperModel& share, bool isShowSheetView,
                            const std::vector<std::string>& shareArray, const std::shared_ptr<ViewController>&,
                            SuccessBlock successBlock, FailureBlock failureBlock) {
    // The blocks are replaced and the counter bumped before any target is checked, so even a call
    // that finds no platform causes a pending earlier share's completion to be ignored.
    successBlock_ = std::move(successBlock);
    failureBlock_ = std::move(failureBlock);
    const std::uint64_t share_id = ++currentShare_;

    std::optional<SharePlatform> platform;
    for (const auto& name : shareArray) {
        // The first name that maps to a platform wins; each unknown name before it is logged and
        // skipped.
        if ((platform = platformForTarget(name))) break;
        log::info("share: target skipped, not a known platform");
    }
    // With no known target, this returns without starting a share or calling either block.
    if (!platform) return;
    if (isShowSheetView) log::info("share: the client has no platform sheet; sharing to the first target");

    // Weak: the client may answer after the shared instance was dropped and made anew.
    std::weak_ptr<ShareManage> weak = instanceSlot();
    // share_id is captured by value so the completion names the share it belongs to.
    ShareClient::shared().share(*platform, contentForPlatform(*platform, share), [weak, share_id](int code) {
        if (auto self = weak.lock()) self->finished(share_id, code);
    });
}

void ShareManage::finished(std::uint64_t share, int responseCode) {
    // Example: calls numbered n and n+1; a late answer for n arrives while currentShare_ is n+1
    // and is only logged.
    if (share != currentShare_) {
        log::info("share: completion of an earlier share ignored, code " + std::to_string(responseCode));
        return;
    }
    if (responseCode == ShareClient::success) {
        if (successBlock_) successBlock_();
        return;
    }
    // Every non-success code calls the failure block and then shows the code's message, which is
    // empty for an unknown code.
    if (failureBlock_) failureBlock_(responseCode);
    UIViewHelper::showWarningWithStatus(messageForResponseCode(responseCode));
}

} // namespace vk
