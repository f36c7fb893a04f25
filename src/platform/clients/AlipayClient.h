#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vk {

// Stand-in for the Alipay payment client. A payment waits for its outcome,
// which a test or a window key chooses with setNextResult. The outcome comes
// back either to the payment's own callback or, as when the Alipay app
// finished the payment, through the return URL that the app opens in ours
// (AppReturn), which the app hands to processOrderWithPaymentResult.
// Results are {"resultStatus": "9000", "memo": "..."} (9000: paid) and reach
// the callbacks on the main queue. As Alipay's server does, a paid order
// is first reported to the order's notify_url (a form POST of out_trade_no,
// trade_status "TRADE_SUCCESS" and total_fee); the result follows once that
// exchange is over, whatever its outcome. The order text is kept in memory only and
// never logged. A payment whose outcome was not chosen in advance takes the
// screen as the Alipay app does (OutsideAppScreen): the order's subject and
// amount with "支付" and "取消", whose result returns through the URL.
class AlipayClient : public std::enable_shared_from_this<AlipayClient> {
public:
    static constexpr const char* paid = "9000";
    static constexpr const char* cancelled = "6001";
    static constexpr const char* cancelledMemo = "用户中途取消";

    static AlipayClient& shared();
    static void install(std::shared_ptr<AlipayClient> client);
    virtual ~AlipayClient();

    using ResultCallback = std::function<void(const nlohmann::json& result)>;
    virtual void pay(const std::string& orderText, const std::string& returnScheme, ResultCallback callback);
    // A returned URL: when it carries a payment result, the stand-by callback
    // gets it; otherwise nothing is called.
    virtual void processOrderWithPaymentResult(const std::string& url, ResultCallback standbyCallback);

    enum class Route { Callback, ReturnUrl };
    // Finishes the oldest waiting payment with this result, or, when none
    // waits, the next payment.
    void setNextResult(std::string status, std::string memo, Route route = Route::Callback);

    // The URL through which the Alipay app returns a result to an app.
    static std::string returnUrl(const std::string& scheme, const std::string& status, const std::string& memo);

    struct Payment {
        std::string orderText;
        std::string returnScheme;
        std::optional<nlohmann::json> result;  // none while waiting
    };
    std::vector<Payment> payments() const;
    std::vector<std::string> processedUrls() const;
    void reset();

private:
    struct Outcome {
        std::string status, memo;
        Route route;
    };
    struct Waiting {
        size_t payment;
        ResultCallback callback;
        std::function<void()> closeScreen;
    };
    void showScreen(size_t payment, const std::string& orderText);
    // Finishes this payment if it still waits.
    void choose(size_t payment, const Outcome& outcome);
    void finish(Waiting waiting, const Outcome& outcome);

    mutable std::mutex mutex_;
    std::optional<Outcome> next_;
    std::deque<Waiting> waiting_;
    std::vector<Payment> payments_;
    std::vector<std::string> processedUrls_;
};

} // namespace vk
