#include "pay/payRequsestHandler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <vector>

#include "pay/WXUtil.h"
#include "pay/XMLHelper.h"
#include "platform/core/Clock.h"
#include "platform/crypto/Random.h"
#include "platform/storage/Settings.h"
#include "service/SettingKeys.h"

namespace vk {

namespace {

constexpr const char* kSuccess = "SUCCESS";
constexpr const char* kKeyMask = "********";

std::string settingText(const char* key, const std::string& fallback = {}) {
    auto settings = Settings::installed();
    if (!settings) return fallback;
    auto value = settings->tryText(key);
    return value.ok() ? value.value() : fallback;
}

std::string valueOf(const std::map<std::string, std::string>& values, const std::string& key) {
    auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

std::int64_t nowSeconds() { return static_cast<std::int64_t>(std::floor(Clock::current().now())); }

} // namespace

bool payRequsestHandler::init(const std::string& appId, const std::string& mchId) {
    payUrl_ = settingText(setting::wechatPayScheme, "https") + "://" + settingText(setting::wechatPayApiHost) +
              kPayPath;
    debugInfo_.clear();
    appid_ = appId;
    mchid_ = mchId;
    return true;
}

std::string payRequsestHandler::getDebugifo() {
    std::string text = std::move(debugInfo_);
    debugInfo_.clear();
    return text;
}

bool payRequsestHandler::keyLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            // Compare by value: without leading zeros, longer is larger.
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            if (ei - si != ej - sj) return ei - si < ej - sj;
            int order = a.compare(si, ei - si, b, sj, ej - sj);
            if (order != 0) return order < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

std::string payRequsestHandler::createMd5Sign(const Parameters& parameters) {
    std::vector<std::string> keys;
    for (const auto& entry : parameters) keys.push_back(entry.first);
    std::stable_sort(keys.begin(), keys.end(), keyLess);
    std::string signedText;
    for (const auto& key : keys) {
        const std::string& value = parameters.at(key);
        if (value.empty() || key == "sign" || key == "key") continue;
        signedText += key + "=" + value + "&";
    }
    const std::string sign = WXUtil::md5(signedText + "key=" + spkey_);
    debugInfo_ += "MD5签名字符串：\n" + signedText + "key=" + kKeyMask + "\n\n";
    return sign;
}

std::string payRequsestHandler::escapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string payRequsestHandler::genPackage(const Parameters& parameters) {
    std::string xml = "<xml>\n";
    for (const auto& [key, value] : parameters) xml += "<" + key + ">" + escapeXml(value) + "</" + key + ">\n";
    xml += "<sign>" + createMd5Sign(parameters) + "</sign>\n</xml>";
    return xml;
}

std::optional<std::string> payRequsestHandler::sendPrepay(const Parameters& parameters) {
    const std::string body = genPackage(parameters);
    debugInfo_ += "API链接:" + payUrl_ + "\n";
    debugInfo_ += "发送的xml:" + body + "\n";
    auto reply = WXUtil::httpSend(payUrl_, "POST", body);
    if (!reply) {
        debugInfo_ += "服务器无应答\n";
        return failWithoutSuccess();
    }
    debugInfo_ += "服务器返回：\n" + reply->substr(0, 4096) + "\n\n";

    XMLHelper xml;
    if (auto read = xml.startParse(*reply); !read) {
        debugInfo_ += "服务器返回无法解析：" + read.error().message + "\n";
        return failWithoutSuccess();
    }
    const auto& values = xml.getDict();
    if (valueOf(values, "return_code") != kSuccess) return failWithoutSuccess();
    const std::string computed = createMd5Sign(values);
    const std::string received = valueOf(values, "sign");
    if (computed != received) {
        last_errcode_ = kBadSignature;
        debugInfo_ += "gen_sign=" + computed + "\n   _sign=" + received + "\n";
        debugInfo_ += "服务器返回签名验证错误！！！\n";
        return std::nullopt;
    }
    if (valueOf(values, "result_code") != kSuccess) return std::nullopt;
    debugInfo_ += "获取预支付交易标示成功！\n";
    return valueOf(values, "prepay_id");
}

std::optional<std::string> payRequsestHandler::failWithoutSuccess() {
    last_errcode_ = kNotSuccess;
    debugInfo_ += "接口返回错误！！！\n";
    return std::nullopt;
}

std::int64_t payRequsestHandler::totalFeeInFen(double price) {
    return static_cast<std::int64_t>(std::llround(price * 100));
}

std::optional<payRequsestHandler::Parameters> payRequsestHandler::sendPayWith(const OrderModel& order) {
    Parameters unified{
        {"appid", appid_},
        {"mch_id", mchid_},
        {"device_info", "APP-001"},
        {"nonce_str", std::to_string(crypto::randomNonNegative31())},
        {"trade_type", "APP"},
        {"body", order.Name.value_or("")},
        {"notify_url", ""},
        {"out_trade_no", std::to_string(nowSeconds())},
        {"spbill_create_ip", settingText(setting::wechatPayClientIp)},
        {"total_fee", std::to_string(totalFeeInFen(order.Price))},
    };
    auto prepayId = sendPrepay(unified);
    if (!prepayId) {
        debugInfo_ += "获取prepayid失败！\n";
        return std::nullopt;
    }
    const std::string timestamp = std::to_string(nowSeconds());
    Parameters pay{
        {"appid", appid_},      {"noncestr", WXUtil::md5(timestamp)}, {"package", "Sign=WXPay"},
        {"partnerid", mchid_}, {"timestamp", timestamp},            {"prepayid", *prepayId},
    };
    pay["sign"] = createMd5Sign(pay);
    debugInfo_ += "第二步签名成功，sign＝" + pay["sign"] + "\n";
    return pay;
}

} // namespace vk
