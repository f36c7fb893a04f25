#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/OrderModel.h"
#include "pay/PaymentCallback.h"
#include "platform/clients/WechatClient.h"

namespace vk {

// The WeChat client library's delegate for payment responses that come
// back through URLs with host "pay"; a response reaches the callback of
// this manager's own payment start. One per process; main thread.
class WechatPayManager : public WechatResponseDelegate, public std::enable_shared_from_this<WechatPayManager> {
public:
    static constexpr const char* kDescription = "mrbPay";
    static constexpr const char* kNotInstalledMessage = "请安装微信后再尝试";
    static constexpr const char* kNotInstalledButton = "确定";

    static std::shared_ptr<WechatPayManager> shareWechatPayManager();

    // Registers the app (its WeChat app id from the settings) with the library.
    void registerApp();
    // With the WeChat app installed: keeps the callback and, given an
    // order, sends a payment request. Without it: the alert "请安装微信后再尝试"
    // and nothing kept.
    void payWithOrder(const std::optional<OrderModel>& order, PaymentCallback callback);
    bool hasCallback() const { return static_cast<bool>(callback_); }
    // Back to no callback, as in a fresh process (tests).
    void reset() { callback_ = nullptr; }

    // A payment response goes to the kept callback as the code's absolute
    // value and its text (none for a code outside the table).
    void onResponse(const WechatResponse& response) override;

    // 0 "支付成功", -1 "支付失败", -2 "支付已取消", -3 "发送失败",
    // -4 "授权失败", -5 "微信不支持"; none otherwise.
    static std::optional<std::string> messageForCode(int code);

private:
    PaymentCallback callback_;
};

} // namespace vk
