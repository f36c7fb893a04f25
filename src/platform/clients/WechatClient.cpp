/*
 * Simulates WeChat registration and payment. sendPaymentRequest records the open id, then either
 * finishes at once with a code preset by setNextPaymentCode or queues a waiting entry and shows an
 * outside-app screen. Whichever of a screen choice, setNextPaymentCode or reset reaches the entry
 * first removes it and closes its screen; the first two also finish, which opens "<app
 * id>://pay/?errCode=<n>" back in the app for handleOpenURL to decode for a delegate. All state
 * sits behind one mutex, and screen closers and AppReturn are always called after it is released.
 */
#include "platform/clients/WechatClient.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/clients/AppReturn.h"
#include "platform/clients/OutsideAppScreen.h"
#include "platform/clients/SharedInstance.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"

namespace vk {

namespace {

SharedInstance<WechatClient>& wechatClientInstance() {
    // Allocated once and never destroyed, so shared() stays usable during process exit.
    static auto* slot = new SharedInstance<WechatClient>();
    return *slot;
}

constexpr const char* paymentHost = "pay";

// Scans the '&'-separated pairs in order and decodes the first one that starts with "errCode=":
// "a=1&errCode=-2" gives -2, while "errCode=" with no digits or "errCode=3x" gives none without
// looking any further.
std::optional<int> errorCodeIn(const std::string& query) {
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string_view pair(query.data() + start, end - start);
        if (pair.rfind("errCode=", 0) == 0) {
            std::string_view digits = pair.substr(8);
            int code = 0;
            auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
            if (error == std::errc() && last == digits.data() + digits.size()) return code;
            return std::nullopt;
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

// Closes any screens still shown, so no choice callback that captures this is left on screen.
WechatClient::~WechatClient() {
    for (auto& waiting : waiting_)
        if (waiting.closeScreen) waiting.closeScreen();
}

WechatClient& WechatClient::shared() { return wechatClientInstance().get(); }
void WechatClient::install(std::shared_ptr<WechatClient> client) { wechatClientInstance().install(std::move(client)); }

std::string WechatClient::paymentReturnUrl(const std::string& appId, int code) {
    return appId + "://" + paymentHost + "/?errCode=" + std::to_string(code);
}

bool WechatClient::registerApp(const std::string& appId, const std::string& description) {
    {
        std::lock_guard lock(mutex_);
        appId_ = appId;
        description_ = description;
    }
    log::info(appId.empty() ? "wechat: registered without an app id" : "wechat: registered");
    return true;
}

std::string WechatClient::appInstallUrl() { return "https://install.example.invalid/wechat"; }

bool WechatClient::isAppInstalled() const {
    std::lock_guard lock(mutex_);
    return installed_;
}

void WechatClient::setAppInstalled(bool installed) {
    std::lock_guard lock(mutex_);
    installed_ = installed;
}

bool WechatClient::sendPaymentRequest(const std::string& openId) {
    std::optional<int> code;
    size_t request;
    {
        std::lock_guard lock(mutex_);
        if (!installed_) {
            log::info("wechat: payment request not sent: WeChat is not installed");
            return false;
        }
        request = requests_.size();
        requests_.push_back(openId);
        // A preset code is used by this one request and then cleared.
        code = std::exchange(nextCode_, std::nullopt);
        // The waiting entry exists before the screen is shown, so a setNextPaymentCode that
        // arrives in between still finishes this request.
        if (!code) waiting_.push_back({request, nullptr});
    }
    log::info("wechat: payment request sent");
    if (code) finish(*code);
    else showScreen(request);
    return true;
}

void WechatClient::showScreen(size_t request) {
    // The client closes its sheets when it goes, so a choice never outlives it.
    auto choice = [this, request](int code) {
        return [this, request, code] { choose(request, code); };
    };
    OutsideAppRequest screen;
    screen.app = "微信";
    screen.title = "微信支付";
    screen.choices = {{"支付", choice(paidCode)}, {"取消", choice(cancelledCode)}};
    auto close = OutsideAppScreen::show(std::move(screen));
    // Without a closer there is nothing to track; the waiting entry stays until a code finishes
    // it.
    if (!close) return;
    {
        std::lock_guard lock(mutex_);
        for (auto& waiting : waiting_) {
            if (waiting.request != request) continue;
            waiting.closeScreen = std::move(close);
            return;
        }
    }
    close();  // finished while it was being shown
}

void WechatClient::choose(size_t request, int code) {
    std::function<void()> close;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.request == request; });
        // A request already finished by setNextPaymentCode or dropped by reset ignores a late
        // choice.
        if (it == waiting_.end()) return;
        close = std::move(it->closeScreen);
        waiting_.erase(it);
    }
    if (close) close();
    finish(code);
}

void WechatClient::setNextPaymentCode(int code) {
    std::function<void()> close;
    {
        std::lock_guard lock(mutex_);
        // When nothing waits, the code is kept for the next request and replaces any earlier
        // preset.
        if (waiting_.empty()) {
            nextCode_ = code;
            return;
        }
        close = std::move(waiting_.front().closeScreen);
        waiting_.pop_front();
    }
    if (close) close();
    finish(code);
}

void WechatClient::finish(int code) {
    std::string appId;
    {
        std::lock_guard lock(mutex_);
        appId = appId_.value_or("");
    }
    log::info("wechat: payment finished with code " + std::to_string(code));
    // Without a registered app id the outcome is logged, but no return URL is opened.
    if (appId.empty()) {
        log::warning("wechat: no registered app id to return to");
        return;
    }
    AppReturn::open(paymentReturnUrl(appId, code));
}

bool WechatClient::handleOpenURL(const std::string& url, std::weak_ptr<WechatResponseDelegate> delegate) {
    {
        std::lock_guard lock(mutex_);
        openedUrls_.push_back(url);
    }
    std::optional<Url> parsed = Url::parse(url);
    // A URL that fails to parse or lacks a numeric errCode stays recorded but is not answered.
    std::optional<int> code = parsed ? errorCodeIn(parsed->query()) : std::nullopt;
    if (!code) {
        log::info("wechat: opened URL without a response");
        return false;
    }
    WechatResponse response;
    // Only the host "pay" marks a payment; any other host that carries an errCode is reported as
    // Other.
    response.type = parsed->host() == paymentHost ? WechatResponse::Type::Payment : WechatResponse::Type::Other;
    response.errorCode = *code;
    log::info("wechat: response with code " + std::to_string(*code));
    // A delegate that is already destroyed gets nothing, and the call still returns true.
    if (auto receiver = delegate.lock()) receiver->onResponse(response);
    return true;
}

std::string WechatClient::registeredAppId() const {
    std::lock_guard lock(mutex_);
    return appId_.value_or("");
}

std::string WechatClient::registeredDescription() const {
    std::lock_guard lock(mutex_);
    return description_;
}

std::vector<std::string> WechatClient::paymentRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> WechatClient::openedUrls() const {
    std::lock_guard lock(mutex_);
    return openedUrls_;
}

void WechatClient::reset() {
    std::deque<Waiting> dropped;
    {
        std::lock_guard lock(mutex_);
        appId_.reset();
        description_.clear();
        installed_ = true;
        nextCode_.reset();
        // Waiting entries are swapped out so their screens close after the lock is released; their
        // requests are never finished.
        dropped.swap(waiting_);
        requests_.clear();
        openedUrls_.clear();
    }
    for (auto& waiting : dropped)
        if (waiting.closeScreen) waiting.closeScreen();
}

} // namespace vk
