#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "model/OrderModel.h"

namespace vk {

// Places a WeChat Pay order with WeChat Pay's unified-order interface and
// prepares the signed parameters the WeChat client library needs to start
// the payment. Runs synchronously wherever it is called. The API key stays
// in memory: the diagnostic text shows the signed texts with the key masked.
class payRequsestHandler {
public:
    using Parameters = std::map<std::string, std::string>;
    static constexpr const char* kPayPath = "/pay/unifiedorder";
    // last_errcode values.
    static constexpr std::int64_t kNoError = 0;
    static constexpr std::int64_t kBadSignature = 1;
    // No reply, a reply that is not XML, or a return_code other than SUCCESS.
    static constexpr std::int64_t kNotSuccess = 2;

    // The address from the settings (wechatPay.scheme, "https" when absent,
    // and wechatPay.apiHost), the app id and the merchant number. True.
    bool init(const std::string& appId, const std::string& mchId);
    void setKey(const std::string& key) { spkey_ = key; }
    // The diagnostic text gathered so far, which is then emptied.
    std::string getDebugifo();
    std::int64_t getLasterrCode() const { return last_errcode_; }
    const std::string& payUrl() const { return payUrl_; }

    // The MD5 signature of WeChat Pay: key=value& for every non-empty value
    // except "sign" and "key", keys in ascending order (digits compared as
    // numbers), then key=<API key>; MD5 in upper-case hexadecimal.
    std::string createMd5Sign(const Parameters& parameters);
    // The request XML: one element per key, values escaped, then the sign.
    std::string genPackage(const Parameters& parameters);
    // The prepay id of the order, or nothing (see getLasterrCode and the
    // diagnostic text).
    std::optional<std::string> sendPrepay(const Parameters& parameters);
    // The signed parameters for the WeChat client library, or nothing.
    std::optional<Parameters> sendPayWith(const OrderModel& order);

    // The order's price in whole fen, rounded (9.90 gives 990).
    static std::int64_t totalFeeInFen(double price);
    // Text with &, <, >, " and ' escaped for XML.
    static std::string escapeXml(const std::string& text);
    // Ascending order with runs of digits compared by their value.
    static bool keyLess(const std::string& a, const std::string& b);

private:
    std::string payUrl_;
    std::string debugInfo_;
    std::string appid_;
    std::string mchid_;
    std::string spkey_;
    std::int64_t last_errcode_ = kNoError;

    // A reply without "SUCCESS" as its return_code, also no reply at all or
    // one that is not XML: error code 2 and nothing.
    std::optional<std::string> failWithoutSuccess();
};

} // namespace vk
