#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vk {

// An order as the Alipay payment client takes it: optional texts, each
// written as key="value" in a fixed order by description(). Unset fields
// are left out; an empty text counts as set.
struct Order {
    std::optional<std::string> partner;       // partner
    std::optional<std::string> sellerID;      // seller_id
    std::optional<std::string> outTradeNO;    // out_trade_no
    std::optional<std::string> subject;       // subject
    std::optional<std::string> body;          // body
    std::optional<std::string> totalFee;      // total_fee, yuan with two decimals
    std::optional<std::string> notifyURL;     // notify_url
    std::optional<std::string> service;       // service
    std::optional<std::string> paymentType;   // payment_type
    std::optional<std::string> inputCharset;  // _input_charset
    std::optional<std::string> itBPay;        // it_b_pay
    std::optional<std::string> showURL;       // show_url
    std::optional<std::string> appID;         // app_id
    // Extra pairs, written after the others in this order.
    std::vector<std::pair<std::string, std::string>> outContext;
    // Kept but never written into the text.
    std::optional<std::string> goodsType, rnCheck, appenv;

    // The order text: `partner="..."` first (no "&" before it), then
    // `&key="value"` for each further set field and each extra pair. Values
    // go in raw: no escaping of quotes, "&" or non-ASCII text.
    std::string description() const;
};

// A price in yuan as a whole number of fen, exactly: the shortest decimal
// that reads back as the price (what the service wrote: 0.1, 30,
// 16777217.01) must have at most two decimals. Nothing for a price that is
// not a whole number of fen (2.675), not finite, or beyond any amount
// (more than 15 digits of yuan).
std::optional<std::int64_t> priceInFen(double price);

// An amount of fen as yuan with two decimals: 10 gives "0.10", 3000
// "30.00", -5 "-0.05".
std::string formatTotalFee(std::int64_t fen);

// The text handed to the payment client: the order text, then the quoted,
// percent-escaped signature and the signature type "RSA".
std::string signedOrderText(const std::string& orderText, const std::string& escapedSignature);

} // namespace vk
