#include "pay/Order.h"

#include <cstdio>

namespace vk {

namespace {

void appendPair(std::string& text, const char* key, const std::string& value, bool leadingAmpersand = true) {
    if (leadingAmpersand) text += '&';
    text += key;
    text += "=\"";
    text += value;
    text += '"';
}

} // namespace

std::string Order::description() const {
    std::string text;
    if (partner) appendPair(text, "partner", *partner, false);
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"seller_id", &sellerID},        {"out_trade_no", &outTradeNO}, {"subject", &subject},
        {"body", &body},                 {"total_fee", &totalFee},      {"notify_url", &notifyURL},
        {"service", &service},           {"payment_type", &paymentType}, {"_input_charset", &inputCharset},
        {"it_b_pay", &itBPay},           {"show_url", &showURL},        {"app_id", &appID},
    };
    for (const auto& [key, value] : fields)
        if (*value) appendPair(text, key, **value);
    for (const auto& [key, value] : outContext) appendPair(text, key.c_str(), value);
    return text;
}

std::string formatTotalFee(float price) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(price));
    return text;
}

std::string signedOrderText(const std::string& orderText, const std::string& escapedSignature) {
    return orderText + "&sign=\"" + escapedSignature + "\"&sign_type=\"RSA\"";
}

} // namespace vk
