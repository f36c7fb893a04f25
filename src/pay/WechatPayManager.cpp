#include "pay/WechatPayManager.h"

#include <climits>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/ui/AlertView.h"
#include "service/SettingKeys.h"

namespace vk {

std::shared_ptr<WechatPayManager> WechatPayManager::shareWechatPayManager() {
    static const std::shared_ptr<WechatPayManager> instance = std::make_shared<WechatPayManager>();
    return instance;
}

void WechatPayManager::registerApp() {
    auto settings = Settings::installed();
    if (!settings || !settings->tryText(setting::wechatAppId).ok()) {
        log::error("wechat pay: no WeChat app id in the settings; not registered");
        return;
    }
    WechatClient::shared().registerApp(settings->tryText(setting::wechatAppId).value(), kDescription);
}

void WechatPayManager::payWithOrder(const std::optional<OrderModel>& order, PaymentCallback callback) {
    if (!WechatClient::shared().isAppInstalled()) {
        auto alert = View::make<AlertView>("", kNotInstalledMessage, kNotInstalledButton);
        alert->show();
        return;
    }
    callback_ = std::move(callback);
    if (order) WechatClient::shared().sendPaymentRequest("");
}

std::optional<std::string> WechatPayManager::messageForCode(int code) {
    switch (code) {
    case 0: return "支付成功";
    case -1: return "支付失败";
    case -2: return "支付已取消";
    case -3: return "发送失败";
    case -4: return "授权失败";
    case -5: return "微信不支持";
    default: return std::nullopt;
    }
}

void WechatPayManager::onResponse(const WechatResponse& response) {
    if (response.type != WechatResponse::Type::Payment || !callback_) return;
    const int code = response.errorCode;
    const int status = code == INT_MIN ? INT_MAX : std::abs(code);
    PaymentCallback callback = callback_;
    callback(status, messageForCode(code));
}

} // namespace vk
