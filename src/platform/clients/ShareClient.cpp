#include "platform/clients/ShareClient.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/clients/SharedInstance.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/storage/SettingKeys.h"
#include "platform/storage/Settings.h"

namespace vk {

namespace {

SharedInstance<ShareClient>& instance() {
    static auto* slot = new SharedInstance<ShareClient>();
    return *slot;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The scheme of a URL in lower case; empty when the text has none.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return lowered(url.substr(0, colon));
}

// Whether the settings give the phone the app behind a platform: the WeChat
// app for the WeChat platforms, the QQ app for QQ and Qzone. An absent key
// (or no settings) means installed; a key that is not true or false is
// logged and counts as installed.
bool installedBySettings(SharePlatform platform) {
    const char* key = nullptr;
    switch (platform) {
    case SharePlatform::WechatSession:
    case SharePlatform::WechatTimeline:
    case SharePlatform::WechatFavorite: key = setting::sharingWechatInstalled; break;
    case SharePlatform::QQ:
    case SharePlatform::Qzone: key = setting::sharingQqInstalled; break;
    default: return true;
    }
    auto settings = Settings::installed();
    if (!settings) return true;
    // A text reader answers "nothing" exactly for an absent or null key.
    auto absent = settings->tryOptionalText(key);
    if (absent && !absent.value()) return true;
    auto flag = settings->tryFlag(key);
    if (!flag) {
        log::warning(flag.error().message);
        return true;
    }
    return flag.value();
}

} // namespace

const char* sharePlatformName(SharePlatform platform) {
    switch (platform) {
    case SharePlatform::WechatSession: return "wechatSession";
    case SharePlatform::WechatTimeline: return "wechatTimeline";
    case SharePlatform::WechatFavorite: return "wechatFavorite";
    case SharePlatform::QQ: return "qq";
    case SharePlatform::Qzone: return "qzone";
    case SharePlatform::SinaWeibo: return "sinaWeibo";
    case SharePlatform::TencentWeibo: return "tencentWeibo";
    case SharePlatform::Sms: return "sms";
    }
    return "unknown";
}

ShareClient& ShareClient::shared() { return instance().get(); }
void ShareClient::install(std::shared_ptr<ShareClient> client) { instance().install(std::move(client)); }

void ShareClient::configure(ShareConfiguration configuration) {
    {
        std::lock_guard lock(mutex_);
        configuration_ = std::move(configuration);
    }
    log::info("share: configured");
}

bool ShareClient::isConfigured() const {
    std::lock_guard lock(mutex_);
    return configuration_.has_value();
}

ShareConfiguration ShareClient::configuration() const {
    std::lock_guard lock(mutex_);
    return configuration_.value_or(ShareConfiguration{});
}

bool ShareClient::isPlatformInstalled(SharePlatform platform) const {
    std::lock_guard lock(mutex_);
    auto found = installed_.find(platform);
    return found == installed_.end() ? installedBySettings(platform) : found->second;
}

void ShareClient::setPlatformInstalled(SharePlatform platform, bool installed) {
    std::lock_guard lock(mutex_);
    installed_[platform] = installed;
}

void ShareClient::share(SharePlatform platform, ShareContent content, Completion completion) {
    log::info(std::string("share: to ") + sharePlatformName(platform) + ", link " + content.url);
    std::optional<int> code;
    size_t record;
    {
        std::lock_guard lock(mutex_);
        if (!configuration_) log::warning("share: sharing before the client was configured");
        record = shares_.size();
        shares_.push_back({platform, std::move(content), std::nullopt});
        code = std::exchange(nextCode_, std::nullopt);
        if (!code) waiting_.emplace_back(record, std::move(completion));
    }
    if (code) finish(record, *code, std::move(completion));
}

void ShareClient::setNextResponseCode(int code) {
    std::optional<std::pair<size_t, Completion>> waiting;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            nextCode_ = code;
            return;
        }
        waiting = std::move(waiting_.front());
        waiting_.pop_front();
    }
    finish(waiting->first, code, std::move(waiting->second));
}

void ShareClient::finish(size_t record, int code, Completion completion) {
    {
        std::lock_guard lock(mutex_);
        if (record < shares_.size()) shares_[record].responseCode = code;
    }
    log::info("share: finished with response code " + std::to_string(code));
    if (!completion) return;
    Queue::main().async([completion = std::move(completion), code] { completion(code); });
}

bool ShareClient::handleOpenURL(const std::string& url) {
    std::string scheme = schemeOf(url);
    bool handled = false;
    {
        std::lock_guard lock(mutex_);
        openedUrls_.push_back(url);
        if (!scheme.empty() && configuration_) {
            const ShareConfiguration& c = *configuration_;
            handled = (!c.wechatAppId.empty() && scheme == lowered(c.wechatAppId)) ||
                      (!c.qqAppId.empty() && scheme == "qq" + lowered(c.qqAppId));
        }
    }
    log::info(std::string("share: opened URL ") + (handled ? "handled" : "not handled"));
    return handled;
}

std::vector<ShareClient::Record> ShareClient::shares() const {
    std::lock_guard lock(mutex_);
    return shares_;
}

std::vector<std::string> ShareClient::openedUrls() const {
    std::lock_guard lock(mutex_);
    return openedUrls_;
}

void ShareClient::reset() {
    std::lock_guard lock(mutex_);
    configuration_.reset();
    installed_.clear();
    nextCode_.reset();
    waiting_.clear();
    shares_.clear();
    openedUrls_.clear();
}

} // namespace vk
