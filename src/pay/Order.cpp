/*
 * Writes an Order as the Alipay key="value" text and converts prices between yuan doubles and
 * whole fen. description() emits the set fields in a fixed order, then outContext. priceInFen
 * reads a price exactly through its shortest decimal text, and formatTotalFee writes fen back as
 * yuan for total_fee. signedOrderText appends the signature and its type to a described order.
 */
#include "pay/Order.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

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
    // Only partner skips the '&'; when it is unset, the text begins with "&seller_id" or whichever
    // pair comes next.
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

std::optional<std::int64_t> priceInFen(double price) {
    if (!std::isfinite(price)) return std::nullopt;
    // The shortest fixed-point text that reads back as the price: digits,
    // then maybe a point and more digits (no exponent).
    std::array<char, 400> buffer{};
    // Fixed format with no precision gives the shortest text that reads back: 0.1 as "0.1", 2.675
    // as "2.675". The sign is dropped here and restored at the end.
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(price), std::chars_format::fixed);
    if (ec != std::errc()) return std::nullopt;
    const std::string_view text(buffer.data(), size_t(end - buffer.data()));
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // More than 15 whole digits is refused, which also keeps fen, at most 17 digits, inside int64.
    if (decimals.size() > 2 || whole.empty() || whole.size() > 15) return std::nullopt;
    std::int64_t fen = 0;
    for (char c : whole) fen = fen * 10 + (c - '0');
    // Pads to two decimals: for "0.1", fen goes 0, then 1, then 10.
    for (size_t i = 0; i < 2; ++i) fen = fen * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
    return std::signbit(price) ? -fen : fen;
}

std::string formatTotalFee(std::int64_t fen) {
    // The magnitude is taken unsigned, so the lowest int64 negates without overflow.
    const std::uint64_t magnitude = fen < 0 ? 0 - static_cast<std::uint64_t>(fen) : static_cast<std::uint64_t>(fen);
    char text[64];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", fen < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return text;
}

std::string signedOrderText(const std::string& orderText, const std::string& escapedSignature) {
    return orderText + "&sign=\"" + escapedSignature + "\"&sign_type=\"RSA\"";
}

} // namespace vk
