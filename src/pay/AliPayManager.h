#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "model/OrderModel.h"
#include "pay/Order.h"
#include "pay/PaymentCallback.h"
#include "platform/core/Result.h"

namespace vk {

// Stands between the app and the Alipay payment client: turns a service
// order into a signed order text, hands it to the client with the app's
// return scheme, and relays the client's result, whether it comes back to
// the payment's own callback or through the URL the Alipay app opens in
// ours, to the callback of the last payment started. One per process;
// main thread.
class AliPayManager : public std::enable_shared_from_this<AliPayManager> {
public:
    // The status of a paid order.
    static constexpr int kPaid = 9000;
    // The status reported when the order could not be signed (missing or
    // broken key or merchant settings); nothing reached the client.
    static constexpr int kSigningFailed = -1;
    static constexpr const char* kSigningFailedMessage = "支付失败";
    // The return scheme when the settings name none.
    static constexpr const char* kDefaultReturnScheme = "XboUgbDSS";
    // The fixed values of every order.
    static constexpr const char* kService = "mobile.securitypay.pay";
    static constexpr const char* kPaymentType = "1";
    static constexpr const char* kInputCharset = "utf-8";
    static constexpr const char* kItBPay = "30m";
    static constexpr const char* kNotifyPage = "ZFBNotify.aspx";
    // The highest price an order may carry, in fen: 100,000.00 yuan, above
    // any product's.
    static constexpr std::int64_t kMaxPriceFen = 10'000'000;

    static AliPayManager& shareAliPayManager();

    // Keeps the callback (dropping the one kept before), builds and signs
    // the order text and hands it to the client. When signing fails the
    // callback hears kSigningFailed with "支付失败" at once and nothing goes
    // to the client. Returns the callback's id for dropCallback().
    std::uint64_t payWithOrder(const OrderModel& order, PaymentCallback callback);
    // Forgets the kept callback when it is still the one of that id (its
    // owner went away).
    void dropCallback(std::uint64_t id);
    bool hasCallback() const { return static_cast<bool>(callback_); }
    // Back to no callback, as in a fresh process (tests).
    void reset() { callback_ = nullptr; }

    // A URL the Alipay app opened in ours: handed to the client, whose
    // result (if the URL carries one) goes to handleResultDic. Always true.
    bool handleOpenURL(const std::string& url);
    // Calls the kept callback with the integer value of `resultStatus` (0
    // when absent) and `memo` (none when absent). The callback stays kept.
    void handleResultDic(const nlohmann::json& result);

    // A random order number of 15 characters from 0-9 and A-Z (order
    // numbers come from the service; nothing calls this).
    static std::string generateTradeNO();

    // Whether the service's order may go into an order text: its name and
    // description hold no double quote and no control character (they are
    // written between quotes as they stand), its number is letters, digits,
    // "-" and "_" only, and its price is a whole number of fen from one fen
    // to kMaxPriceFen (the text carries the amount exactly, never a rounded
    // one). The failure says which field.
    static Status<> checkServiceOrder(const OrderModel& order);
    // The order for a service order, filled from the merchant settings; a
    // failure when one of them is missing or checkServiceOrder refuses it.
    static Result<Order> makeOrder(const OrderModel& order);
    // The signed order text; a failure (without the key) when a setting is
    // missing or the key cannot sign.
    static Result<std::string> signedOrder(const OrderModel& order);
    // The return scheme: the setting, else kDefaultReturnScheme.
    static std::string returnScheme();
    // The integer value of a result's status: leading digits of a text,
    // a number as it is, 0 otherwise.
    static int statusOf(const nlohmann::json& result);

private:
    PaymentCallback callback_;
    std::uint64_t callbackId_ = 0;
};

} // namespace vk
