#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// A response that the WeChat app sends back through an opened URL.
struct WechatResponse {
    enum class Type { Payment, Other };
    Type type = Type::Other;
    // Payment: 0 paid, -1 failed, -2 cancelled, -3 sending failed,
    // -4 authorisation failed, -5 not supported.
    int errorCode = 0;
};

class WechatResponseDelegate {
public:
    virtual ~WechatResponseDelegate() = default;
    virtual void onResponse(const WechatResponse& response) = 0;
};

// Stand-in for the WeChat client library. Responses come back as URLs
// "<app id>://<kind>/?errCode=<n>" (kind "pay" for payments); handleOpenURL
// decodes one and hands it to the delegate at once. A payment request waits
// for the code that a test or a window key chooses with setNextPaymentCode,
// then the WeChat app opens its response URL in ours (AppReturn). A request
// whose code was not chosen in advance takes the screen as the WeChat app
// does (OutsideAppScreen), with "支付" and "取消".
class WechatClient : public std::enable_shared_from_this<WechatClient> {
public:
    static constexpr int paidCode = 0;
    static constexpr int cancelledCode = -2;

    static WechatClient& shared();
    static void install(std::shared_ptr<WechatClient> client);
    virtual ~WechatClient();

    virtual bool registerApp(const std::string& appId, const std::string& description);
    // The WeChat app counts as installed until told otherwise.
    virtual bool isAppInstalled() const;
    void setAppInstalled(bool installed);
    // Where the WeChat app can be installed from.
    static std::string appInstallUrl();

    // false (and nothing sent) when the WeChat app is missing.
    virtual bool sendPaymentRequest(const std::string& openId);
    // Finishes the oldest waiting payment request with this code, or, when
    // none waits, the next one.
    void setNextPaymentCode(int code);

    // true when the URL carried a response; the delegate (if still alive)
    // has then received it.
    virtual bool handleOpenURL(const std::string& url, std::weak_ptr<WechatResponseDelegate> delegate);

    static std::string paymentReturnUrl(const std::string& appId, int code);

    std::string registeredAppId() const;
    std::string registeredDescription() const;
    std::vector<std::string> paymentRequests() const;  // the open ids sent
    std::vector<std::string> openedUrls() const;
    void reset();

private:
    struct Waiting {
        size_t request;
        std::function<void()> closeScreen;
    };
    void showScreen(size_t request);
    // Finishes this request if it still waits.
    void choose(size_t request, int code);
    void finish(int code);

    mutable std::mutex mutex_;
    std::optional<std::string> appId_;
    std::string description_;
    bool installed_ = true;
    std::optional<int> nextCode_;
    std::deque<Waiting> waiting_;
    std::vector<std::string> requests_;
    std::vector<std::string> openedUrls_;
};

} // namespace vk
