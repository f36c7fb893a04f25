#pragma once

// A fixture for the payment code: the service double, fresh payment
// clients and managers, and merchant settings with a throwaway key.

#include <string>

#include <nlohmann/json.hpp>

#include "PayKeys.h"
#include "pay/AliPayManager.h"
#include "pay/WechatPayManager.h"
#include "platform/clients/AlipayClient.h"
#include "platform/clients/AppReturn.h"
#include "platform/clients/WechatClient.h"
#include "platform/storage/Settings.h"
#include "support/ServiceTest.h"

namespace vk::test {

class PayTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        installMerchantSettings([](nlohmann::json&) {});
        resetPayments();
    }
    void TearDown() override {
        resetPayments();
        ServiceTest::TearDown();
    }

    static void resetPayments() {
        AlipayClient::install(nullptr);
        WechatClient::install(nullptr);
        AppReturn::reset();
        AliPayManager::shareAliPayManager().reset();
        WechatPayManager::shareWechatPayManager()->reset();
    }

    // The test settings pointed at the double, with a real key; `change`
    // may alter them further.
    template <class Change>
    void installMerchantSettings(Change change) {
        nlohmann::json settings = testSettings();
        settings["service"]["host"] = service.host();
        settings["service"]["port"] = service.port();
        settings["alipay"]["privateKey"] = testKey().privateBody;
        change(settings);
        Settings::install(settings);
    }

    // The order text a payment of this order hands to the client, signed.
    static OrderModel sampleOrder(const std::string& number = "VK0001", double price = 30) {
        OrderModel order;
        order.OrderNo = number;
        order.Name = "30元话费";
        order.Describe = "充值320分钟通话时长";
        order.Price = price;
        return order;
    }
};

} // namespace vk::test
