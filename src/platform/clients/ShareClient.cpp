/*
 * Simulates sharing to the SharePlatform targets. share records each share, then either finishes
 * it at once with a code queued by setNextResponseCode, or leaves it waiting and shows a sheet
 * with buttons for the success, sendingFailed and cancelled codes. Each waiting entry holds the
 * record's index, the completion and the sheet's close function under one mutex, which is released
 * before sheets or completions run. finish stores the code in the record and calls the completion
 * on the main queue. handleOpenURL records every URL and accepts it only when its scheme matches
 * the configured app IDs.
 */
#include "platform/clients/ShareClient.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/clients/OutsideAppScreen.h"
#include "platform/clients/SharedInstance.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"

namespace vk {

namespace {

SharedInstance<ShareClient>& shareClientInstance() {
    static auto* slot = new SharedInstance<ShareClient>();
    return *slot;
}

// Casts through unsigned char because std::tolower on a negative char value is undefined.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The scheme of a URL in lower case; empty when the text has none.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    // A scheme must start with a letter and end at the first colon. "Wx123:" gives "wx123", while
    // "1ab:", ":x" or text without a colon give empty.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        // Only letters, digits, '+', '-' and '.' may appear before the colon, so "a b:c" has no
        // scheme.
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return lowered(url.substr(0, colon));
}

// The app that takes a share to each platform, and the target it names.
std::pair<const char*, const char*> screenNames(SharePlatform platform) {
    switch (platform) {
    case SharePlatform::WechatSession: return {"微信", "发送给朋友"};
    case SharePlatform::WechatTimeline: return {"微信", "分享到朋友圈"};
    case SharePlatform::WechatFavorite: return {"微信", "添加到微信收藏"};
    case SharePlatform::QQ: return {"QQ", "发送给QQ好友"};
    case SharePlatform::Qzone: return {"QQ", "分享到QQ空间"};
    case SharePlatform::SinaWeibo: return {"新浪微博", "分享到新浪微博"};
    case SharePlatform::TencentWeibo: return {"腾讯微博", "分享到腾讯微博"};
    case SharePlatform::Sms: return {"信息", "新信息"};
    }
    // A value outside the enumerators gets empty names, and its sheet then shows a blank app and
    // title.
    return {"", ""};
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
    // Reached only for a value outside the enumerators.
    return "unknown";
}

// Closes sheets still showing, so that buttons capturing this are taken down with the client.
ShareClient::~ShareClient() {
    for (auto& waiting : waiting_)
        if (waiting.closeScreen) waiting.closeScreen();
}

ShareClient& ShareClient::shared() { return shareClientInstance().get(); }
void ShareClient::install(std::shared_ptr<ShareClient> client) { shareClientInstance().install(std::move(client)); }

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
    // Before configure, an empty default is returned; isConfigured tells the two cases apart.
    return configuration_.value_or(ShareConfiguration{});
}

bool ShareClient::isPlatformInstalled(SharePlatform platform) const {
    std::lock_guard lock(mutex_);
    auto found = installed_.find(platform);
    // A platform counts as installed until setPlatformInstalled says otherwise.
    return found == installed_.end() || found->second;
}

void ShareClient::setPlatformInstalled(SharePlatform platform, bool installed) {
    std::lock_guard lock(mutex_);
    installed_[platform] = installed;
}

void ShareClient::share(SharePlatform platform, ShareContent content, Completion completion) {
    // The link is logged, but the text and title are not.
    log::info(std::string("share: to ") + sharePlatformName(platform) + ", link " + content.url);
    std::optional<int> code;
    size_t record;
    {
        std::lock_guard lock(mutex_);
        // Sharing before configure only warns; the share is still recorded and goes ahead.
        if (!configuration_) log::warning("share: sharing before the client was configured");
        record = shares_.size();
        shares_.push_back({platform, content, std::nullopt});
        // A queued code is used by this share alone; later shares wait again.
        code = std::exchange(nextCode_, std::nullopt);
        // completion is moved only when the share waits, so the branch below still holds it when a
        // code was queued.
        if (!code) waiting_.push_back({record, std::move(completion), nullptr});
    }
    // Both run after the lock is released, because finish and showScreen take the mutex
    // themselves.
    if (code) finish(record, *code, std::move(completion));
    else showScreen(record, platform, content);
}

void ShareClient::showScreen(size_t record, SharePlatform platform, const ShareContent& content) {
    // The client closes its sheets when it goes, so a choice never outlives it.
    auto choice = [this, record](int code) {
        return [this, record, code] { choose(record, code); };
    };
    auto [app, target] = screenNames(platform);
    OutsideAppRequest request;
    request.app = app;
    request.title = target;
    // SMS shows a fixed first line and the message text. Other platforms show the title and link,
    // falling back to the text only when both are empty.
    if (platform == SharePlatform::Sms) {
        // The composer opens with no recipient: the person adds them there.
        request.details = {{"收件人", "未填写"}, {"内容", content.text}};
    } else {
        if (!content.title.empty()) request.details.push_back({"标题", content.title});
        if (!content.url.empty()) request.details.push_back({"链接", content.url});
        if (content.title.empty() && content.url.empty()) request.details.push_back({"内容", content.text});
    }
    // Each button finishes the share through choose with its code; a press after the share has
    // finished is ignored.
    request.choices = {{"发送", choice(success)}, {"发送失败", choice(sendingFailed)}, {"取消", choice(cancelled)}};
    auto close = OutsideAppScreen::show(std::move(request));
    // With no presenter, the share waits for setNextResponseCode.
    if (!close) return;
    {
        std::lock_guard lock(mutex_);
        // The close function is kept only while the share still waits; if it finished meanwhile,
        // the sheet is closed at once below.
        for (auto& waiting : waiting_) {
            if (waiting.record != record) continue;
            waiting.closeScreen = std::move(close);
            return;
        }
    }
    close();  // finished while it was being shown
}

void ShareClient::choose(size_t record, int code) {
    std::optional<Waiting> chosen;
    {
        std::lock_guard lock(mutex_);
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (it->record != record) continue;
            // Removal under the lock lets each share finish only once, even when a button press
            // and setNextResponseCode race.
            chosen = std::move(*it);
            waiting_.erase(it);
            break;
        }
    }
    if (!chosen) return;
    // The sheet closes before finish reports the code.
    if (chosen->closeScreen) chosen->closeScreen();
    finish(chosen->record, code, std::move(chosen->completion));
}

void ShareClient::setNextResponseCode(int code) {
    std::optional<Waiting> waiting;
    {
        std::lock_guard lock(mutex_);
        // With nothing waiting, the code is kept for the next share and replaces any code not yet
        // used.
        if (waiting_.empty()) {
            nextCode_ = code;
            return;
        }
        // Finishes the oldest waiting share, whichever sheet is on screen.
        waiting = std::move(waiting_.front());
        waiting_.pop_front();
    }
    if (waiting->closeScreen) waiting->closeScreen();
    finish(waiting->record, code, std::move(waiting->completion));
}

void ShareClient::finish(size_t record, int code, Completion completion) {
    {
        std::lock_guard lock(mutex_);
        // After reset the index may be past the end; the code is then not recorded, but the
        // completion still runs.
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
        // URLs are matched only when a configuration exists and the URL has a scheme.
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
    std::deque<Waiting> dropped;
    {
        std::lock_guard lock(mutex_);
        configuration_.reset();
        installed_.clear();
        nextCode_.reset();
        // Waiting shares are swapped out under the lock and their sheets closed after it is
        // released; their completions are dropped without being called.
        dropped.swap(waiting_);
        shares_.clear();
        openedUrls_.clear();
    }
    for (auto& waiting : dropped)
        if (waiting.closeScreen) waiting.closeScreen();
}

} // namespace vk
