/*
 * Runs simulated payments of order texts. pay records each payment, then either finishes it at
 * once with an outcome queued by setNextResult, or leaves it waiting and shows a confirmation
 * sheet whose buttons choose its outcome. Each waiting entry holds an index into the payment
 * records, the caller's callback and the sheet's close function, all guarded by one mutex that is
 * never held while callbacks, sheets or the network run. finish writes the result into the record,
 * reports a paid order to its notify_url when it has one and an out_trade_no, then delivers the
 * result by opening the return URL through AppReturn or by calling the callback on the main queue.
 * processOrderWithPaymentResult parses such a return URL back into the result.
 */
#include "platform/clients/AlipayClient.h"

#include <utility>

#include "platform/clients/AppReturn.h"
#include "platform/clients/OutsideAppScreen.h"
#include "platform/clients/SharedInstance.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"

namespace vk {

namespace {

// The slot is allocated once and never deleted, so shared() still works during static destruction
// at exit.
SharedInstance<AlipayClient>& alipayClientInstance() {
    static auto* slot = new SharedInstance<AlipayClient>();
    return *slot;
}

// returnUrl builds URLs under this host and resultKey, and resultInUrl rejects anything else, so
// the two must stay in step.
constexpr const char* returnHost = "safepay";
constexpr const char* resultKey = "result=";

// The value of a key="value" pair of an order text; "" when absent.
std::string orderValue(const std::string& orderText, const std::string& key) {
    // A match counts only at the start of the text or right after an '&'. For key fee, the text
    // total_fee="5"&fee="3" skips the first hit, which follows '_', and yields 3.
    const std::string start = key + "=\"";
    size_t at = 0;
    while ((at = orderText.find(start, at)) != std::string::npos) {
        if (at == 0 || orderText[at - 1] == '&') {
            size_t from = at + start.size();
            // A missing closing quote yields empty rather than the rest of the text.
            size_t end = orderText.find('"', from);
            return end == std::string::npos ? std::string() : orderText.substr(from, end - from);
        }
        // Stepping past the whole rejected match keeps the loop moving forward.
        at += start.size();
    }
    return {};
}

// Timeout passed to the notification POST in finish.
constexpr double kNotifyTimeout = 10;

nlohmann::json resultOf(const std::string& status, const std::string& memo) {
    return {{"resultStatus", status}, {"memo", memo}};
}

// The result a return URL carries, if any.
std::optional<nlohmann::json> resultInUrl(const std::string& url) {
    // Only a URL that parses and whose host is returnHost can carry a result.
    std::optional<Url> parsed = Url::parse(url);
    if (!parsed || parsed->host() != returnHost) return std::nullopt;
    const std::string& query = parsed->query();
    size_t start = 0;
    // Walks the '&'-separated pairs of the query. The <= bound lets the last pair, which has no
    // '&' after it, be read. For an empty query, one empty pair is checked, then start becomes 1
    // and the loop ends.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        // rfind at position 0 is a prefix test. The first pair that begins with result= decides
        // the outcome, even when its JSON is bad.
        if (pair.rfind(resultKey, 0) == 0) {
            // Parsing with exceptions off turns malformed JSON into a discarded value, which fails
            // the object test below instead of throwing.
            nlohmann::json result =
                nlohmann::json::parse(Url::percentDecode(pair.substr(std::string(resultKey).size())), nullptr, false);
            if (result.is_object() && result.contains("resultStatus")) return result;
            return std::nullopt;
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

// Closes sheets still showing, so that buttons capturing this are taken down with the client.
AlipayClient::~AlipayClient() {
    for (auto& waiting : waiting_)
        if (waiting.closeScreen) waiting.closeScreen();
}

AlipayClient& AlipayClient::shared() { return alipayClientInstance().get(); }
void AlipayClient::install(std::shared_ptr<AlipayClient> client) { alipayClientInstance().install(std::move(client)); }

std::string AlipayClient::returnUrl(const std::string& scheme, const std::string& status, const std::string& memo) {
    return scheme + "://" + returnHost + "/?" + resultKey + Url::formEncode(resultOf(status, memo).dump());
}

void AlipayClient::pay(const std::string& orderText, const std::string& returnScheme, ResultCallback callback) {
    // Only the order's size is logged, never its text.
    log::info("alipay: payment of an order of " + std::to_string(orderText.size()) + " bytes, returning to " +
              returnScheme);
    std::optional<Outcome> outcome;
    Waiting waiting{0, std::move(callback), nullptr};
    {
        std::lock_guard lock(mutex_);
        // The index into payments_ identifies the payment for choose, showScreen and finish.
        waiting.payment = payments_.size();
        payments_.push_back({orderText, returnScheme, std::nullopt});
        // A queued outcome is used up by this payment alone; the next payment waits again.
        outcome = std::exchange(next_, std::nullopt);
        // After this move only waiting.payment is read again, and a move leaves that size_t
        // unchanged.
        if (!outcome) waiting_.push_back(std::move(waiting));
    }
    // Both run after the lock is released, because finish and showScreen take the non-recursive
    // mutex themselves.
    if (outcome) finish(std::move(waiting), *outcome);
    else showScreen(waiting.payment, orderText);
}

void AlipayClient::showScreen(size_t payment, const std::string& orderText) {
    // The client closes its sheets when it goes, so a choice never outlives it.
    auto choice = [this, payment](Outcome outcome) {
        return [this, payment, outcome] { choose(payment, outcome); };
    };
    OutsideAppRequest request;
    request.app = "支付宝";
    request.title = "确认付款";
    // A key missing from the order text shows as empty, so the amount then shows only the currency
    // sign.
    request.details = {{"商品", orderValue(orderText, "subject")}, {"金额", "¥" + orderValue(orderText, "total_fee")}};
    // Sheet choices always use Route::ReturnUrl, so the app hears of them only through its
    // AppReturn handler, never through pay's callback.
    request.choices = {{"支付", choice({paid, "", Route::ReturnUrl})},
                       {"取消", choice({cancelled, cancelledMemo, Route::ReturnUrl})}};
    auto close = OutsideAppScreen::show(std::move(request));
    // With no presenter, the payment waits for setNextResult.
    if (!close) return;
    {
        std::lock_guard lock(mutex_);
        // The close function is kept only while the payment still waits, since setNextResult may
        // have finished it while the sheet was being shown.
        for (auto& waiting : waiting_) {
            if (waiting.payment != payment) continue;
            waiting.closeScreen = std::move(close);
            return;
        }
    }
    close();  // finished while it was being shown
}

void AlipayClient::choose(size_t payment, const Outcome& outcome) {
    std::optional<Waiting> chosen;
    {
        std::lock_guard lock(mutex_);
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (it->payment != payment) continue;
            // Removing the entry under the lock lets each payment finish at most once, even when a
            // button press and setNextResult race.
            chosen = std::move(*it);
            waiting_.erase(it);
            break;
        }
    }
    if (chosen) finish(std::move(*chosen), outcome);
}

void AlipayClient::setNextResult(std::string status, std::string memo, Route route) {
    Outcome outcome{std::move(status), std::move(memo), route};
    std::optional<Waiting> waiting;
    {
        std::lock_guard lock(mutex_);
        // With nothing waiting, the outcome is kept for the next pay call and replaces any earlier
        // outcome not yet used.
        if (waiting_.empty()) {
            next_ = std::move(outcome);
            return;
        }
        // Finishes the oldest waiting payment, whichever sheet is on screen.
        waiting = std::move(waiting_.front());
        waiting_.pop_front();
    }
    finish(std::move(*waiting), outcome);
}

void AlipayClient::finish(Waiting waiting, const Outcome& outcome) {
    // The sheet is closed before the result is delivered.
    if (waiting.closeScreen) waiting.closeScreen();
    nlohmann::json result = resultOf(outcome.status, outcome.memo);
    std::string scheme, orderText;
    {
        std::lock_guard lock(mutex_);
        // After reset has emptied payments_, the index may be past the end. The record is then
        // left alone and the scheme and order text stay empty, so no notification is sent.
        if (waiting.payment < payments_.size()) {
            payments_[waiting.payment].result = result;
            scheme = payments_[waiting.payment].returnScheme;
            orderText = payments_[waiting.payment].orderText;
        }
    }
    log::info("alipay: payment finished with status " + outcome.status);
    // The URL is built now from the values copied under the lock. deliver captures all it needs,
    // so it can run later from the HTTP completion.
    auto deliver = [route = outcome.route, url = returnUrl(scheme, outcome.status, outcome.memo),
                    callback = std::move(waiting.callback), result] {
        // A ReturnUrl result goes only through AppReturn and the pay callback is dropped; a
        // Callback result reaches the callback on the main queue.
        if (route == Route::ReturnUrl) {
            AppReturn::open(url);
            return;
        }
        if (!callback) return;
        Queue::main().async([callback, result] { callback(result); });
    };
    // As Alipay's server does, a paid order is first reported to the
    // merchant's notification address (notify_url), then the app hears
    // the result, whatever became of the notification.
    const std::string notifyUrl = orderValue(orderText, "notify_url");
    const std::string tradeNo = orderValue(orderText, "out_trade_no");
    // Cancelled payments, and paid ones lacking notify_url or out_trade_no, skip the notification
    // and deliver at once.
    if (outcome.status != paid || notifyUrl.empty() || tradeNo.empty()) {
        deliver();
        return;
    }
    // The signed order goes along, so that the merchant's service can see
    // its own signature on what was paid.
    const std::string body = Url::formBody({{"out_trade_no", tradeNo},
                                            {"trade_status", "TRADE_SUCCESS"},
                                            {"total_fee", orderValue(orderText, "total_fee")},
                                            {"order", orderText}});
    // deliver runs in the completion whatever the response, so a rejected notification only logs a
    // warning, and the result still waits until the exchange ends.
    HttpClient::shared().post(notifyUrl, {{"Content-Type", "application/x-www-form-urlencoded"}}, body,
                              kNotifyTimeout, [deliver = std::move(deliver)](const HttpResponse& response) {
                                  if (!response.hasSuccessStatus())
                                      log::warning("alipay: the merchant's notification address did not take it");
                                  deliver();
                              });
}

void AlipayClient::processOrderWithPaymentResult(const std::string& url, ResultCallback standbyCallback) {
    std::optional<nlohmann::json> result = resultInUrl(url);
    {
        std::lock_guard lock(mutex_);
        // The URL is recorded whether or not it carries a result.
        processedUrls_.push_back(url);
    }
    log::info(std::string("alipay: returned URL ") + (result ? "with a payment result" : "without a result"));
    if (!result || !standbyCallback) return;
    Queue::main().async([callback = std::move(standbyCallback), result = std::move(*result)] { callback(result); });
}

std::vector<AlipayClient::Payment> AlipayClient::payments() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller reads it without holding the lock.
    return payments_;
}

std::vector<std::string> AlipayClient::processedUrls() const {
    std::lock_guard lock(mutex_);
    return processedUrls_;
}

void AlipayClient::reset() {
    std::deque<Waiting> dropped;
    {
        std::lock_guard lock(mutex_);
        next_.reset();
        // Waiting entries are swapped out under the lock and their sheets closed after it is
        // released; their callbacks are dropped, never called.
        dropped.swap(waiting_);
        payments_.clear();
        processedUrls_.clear();
    }
    for (auto& waiting : dropped)
        if (waiting.closeScreen) waiting.closeScreen();
}

} // namespace vk
