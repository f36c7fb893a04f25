// Recharge in the local service: products bought with the reward balance,
// prepaid cards, Alipay orders that become paid when the Alipay client's
// stand-in reports them to the notification address, and the payment
// records, page by page. State lives in memory for as long as the service
// runs.

#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

#include "localservice/LocalService.h"
#include "platform/core/Log.h"
#include "platform/crypto/RsaSha1.h"
#include "platform/net/Url.h"

namespace vk::localservice {

namespace {

using nlohmann::json;
using test::RecordedRequest;
using test::ScriptedReply;

// Builds the reply for a bare outcome: result 1 for success and 0 for a refusal in this file, with
// tip as the message.
json plainPayReply(int result, const std::string& tip) { return {{"result", result}, {"tip", tip}}; }

// Gives the local wall-clock time in a strftime format; the 32-byte buffer holds both formats used
// here (19 and 14 characters).
std::string stamp(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// The value of a key="value" pair of an order text; nothing when absent.
std::optional<std::string> orderValue(const std::string& text, const std::string& key) {
    const std::string start = key + "=\"";
    // A match counts only at the start of the text or right after '&', so a key that ends a longer
    // key is skipped: looking for trade_no does not stop inside out_trade_no="...". The value runs
    // to the next quote, and an unterminated value gives nothing.
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        if (at != 0 && text[at - 1] != '&') continue;
        const size_t from = at + start.size();
        const size_t end = text.find('"', from);
        if (end == std::string::npos) return std::nullopt;
        return text.substr(from, end - from);
    }
    return std::nullopt;
}

// Prices are compared as text with two decimals, after rounding through float: a Price of 30 gives
// "30.00", and a report's total_fee must equal that text character for character.
std::string feeText(double price) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(static_cast<float>(price)));
    return text;
}

} // namespace

void LocalService::setAlipayPublicKey(std::string pem) {
    // Locked because the double's server threads may be answering requests while the key is set.
    std::lock_guard lock(mutex_);
    alipayPublicKey_ = std::move(pem);
}

// Why Alipay's report of a paid order is not to be believed, or nothing:
// the signed order it carries must bear the merchant's signature (checked
// with the public half of its key) and name this order and its price, and
// the paid amount must be that price.
std::optional<std::string> LocalService::notifyRefusal(const RecordedRequest& request, const json& product) const {
    if (alipayPublicKey_.empty()) return "no public key to check the merchant's signature with";
    const std::string signedText = request.value("order");
    const size_t signAt = signedText.find("&sign=\"");
    if (signAt == std::string::npos) return "the report carries no signed order";
    // The signed text is everything before &sign="; the sign value is read from the part after
    // that '&', so orderValue finds it at the start of its text.
    const std::string orderText = signedText.substr(0, signAt);
    const auto type = orderValue(signedText, "sign_type");
    if (!type || *type != "RSA") return "the order is not signed with RSA";
    // The signature is percent-decoded before its base64 is checked with RSA-SHA1 against the
    // unsigned part.
    const auto signature = orderValue(signedText.substr(signAt + 1), "sign");
    if (!signature || !crypto::rsaSha1VerifyBase64(orderText, Url::percentDecode(*signature), alipayPublicKey_))
        return "the order's signature does not verify with the merchant's public key";
    // An out_trade_no absent from the signed text is an empty optional, which never equals the
    // request's value.
    if (orderValue(orderText, "out_trade_no") != request.value("out_trade_no"))
        return "the signed order is another order";
    // Both the signed total_fee and the reported one must equal the product's price as feeText
    // writes it.
    const std::string price = feeText(product.value("Price", 0.0));
    if (orderValue(orderText, "total_fee") != price) return "the signed order's amount is not the order's price";
    if (request.value("total_fee") != price) return "the paid amount is not the order's price";
    return std::nullopt;
}

// Keeps payment state for the service's life; each order holds its own copy of the product as it
// was when the order was made.
struct LocalService::PayState {
    struct Order {
        size_t account;
        json product;
        bool paid = false;
    };
    std::map<std::string, Order> orders;            // by OrderNo
    std::set<std::string> usedCards;
    std::map<size_t, std::vector<json>> records;    // new records per account, newest last
    // Numbers orders within this run and only grows.
    int nextOrder = 1;
};

std::optional<ScriptedReply> LocalService::answerPayment(const RecordedRequest& request) {
    static const std::set<std::string> commands{"QueryOrder", "CheckOrder", "MoneyPay", "CardPay", "PayList",
                                                "ZFBNotify"};
    const std::string& command = request.command;
    if (!commands.count(command)) return std::nullopt;
    // Created on the first payment command, so the state exists only once one arrives.
    if (!pay_) pay_ = std::make_shared<PayState>();
    PayState& pay = *pay_;
    const json& settings = data_.payments;

    auto productById = [&](const std::string& id) -> const json* {
        for (const auto& product : data_.products)
            if (product.value("ID", "") == id) return &product;
        return nullptr;
    };
    // The talk minutes a product grants come from pay.json's "minutes" object, keyed by product
    // ID; a product missing there grants 0.
    auto minutesOf = [&](const json& product) -> std::int64_t {
        return settings.value("minutes", json::object()).value(product.value("ID", ""), std::int64_t{0});
    };
    // Each successful payment adds a paid (State 1) record stamped now, which PayList shows ahead
    // of the sample records.
    auto record = [&](size_t account, const json& product, const std::string& orderNo, const std::string& way) {
        pay.records[account].push_back({{"OrderNo", orderNo},
                                        {"AppName", product.value("AppName", "")},
                                        {"CreateTime", stamp("%Y-%m-%d %H:%M:%S")},
                                        {"Name", product.value("Name", "")},
                                        {"Describe", product.value("Describe", "")},
                                        {"Price", product.value("Price", 0.0)},
                                        {"State", 1},
                                        {"PayType", way}});
    };
    auto newOrderNo = [&] {
        char number[48];
        // For example, counter 7 gives "LS", the 14-digit time stamp, then "0007"; the counter
        // keeps numbers distinct within one second, and past 9999 it just grows wider.
        std::snprintf(number, sizeof number, "LS%s%04d", stamp("%Y%m%d%H%M%S").c_str(), pay.nextOrder++);
        return std::string(number);
    };

    // Alipay's server reporting a paid order (no user: it is not the app).
    if (command == "ZFBNotify") {
        // The answer is the plain text "fail" or "success"; an unknown order or any status other
        // than TRADE_SUCCESS fails before the signature is checked.
        auto order = pay.orders.find(request.value("out_trade_no"));
        if (order == pay.orders.end() || request.value("trade_status") != "TRADE_SUCCESS")
            return ScriptedReply{"fail", 200, "text/plain"};
        if (auto refusal = notifyRefusal(request, order->second.product)) {
            log::warning("local service: Alipay's report of order " + order->first + " refused: " + *refusal);
            return ScriptedReply{"fail", 200, "text/plain"};
        }
        // A repeated report of a paid order answers success again without crediting the minutes
        // twice.
        if (!order->second.paid) {
            order->second.paid = true;
            states_[order->second.account].minutes += minutesOf(order->second.product);
            record(order->second.account, order->second.product, order->first, "支付宝");
            log::info("local service: order " + order->first + " paid through Alipay");
        }
        return ScriptedReply{"success", 200, "text/plain"};
    }

    // Every other payment command needs a signed-in user; the refusal built by signedIn is sent as
    // it is.
    json refused;
    auto account = signedIn(request, refused);
    if (!account) return ScriptedReply::json(refused);
    AccountState& state = states_[*account];

    if (command == "QueryOrder") {
        const json* product = productById(request.value("ProductID"));
        if (!product) return ScriptedReply::json(plainPayReply(0, "充值产品不存在"));
        const std::string number = newOrderNo();
        // The order stays unpaid until a ZFBNotify for its number passes notifyRefusal.
        pay.orders[number] = {*account, *product, false};
        return ScriptedReply::json({{"result", 1},
                                    {"tip", ""},
                                    {"OrderNo", number},
                                    {"Name", product->value("Name", "")},
                                    {"Describe", product->value("Describe", "")},
                                    {"Price", product->value("Price", 0.0)},
                                    {"State", 0}});
    }
    if (command == "CheckOrder") {
        auto order = pay.orders.find(request.value("OrderNo"));
        // An order of another account is answered as if it did not exist.
        if (order == pay.orders.end() || order->second.account != *account)
            return ScriptedReply::json(plainPayReply(0, "订单不存在"));
        const json& product = order->second.product;
        return ScriptedReply::json({{"result", 1},
                                    {"tip", ""},
                                    {"OrderNo", order->first},
                                    {"Name", product.value("Name", "")},
                                    {"Describe", product.value("Describe", "")},
                                    {"Price", product.value("Price", 0.0)},
                                    {"State", order->second.paid ? 1 : 0}});
    }
    if (command == "MoneyPay") {
        const json* product = productById(request.value("ProductID"));
        if (!product) return ScriptedReply::json(plainPayReply(0, "充值产品不存在"));
        const double price = product->value("Price", 0.0);
        // The 1e-9 slack lets a balance equal to the price pass despite floating error; the new
        // balance is rounded to cents, so 10.00 less 3.33 gives 6.67.
        if (state.money + 1e-9 < price) return ScriptedReply::json(plainPayReply(0, "赏金余额不足"));
        state.money = std::round((state.money - price) * 100) / 100;
        state.minutes += minutesOf(*product);
        record(*account, *product, newOrderNo(), "赏金支付");
        return ScriptedReply::json(plainPayReply(1, "充值成功"));
    }
    if (command == "CardPay") {
        const std::string number = request.value("CardNo");
        // A card pays only once: a used number, or a card whose ProductID names no product, stops
        // the search with a refusal, and a card with no product is not marked used.
        for (const auto& card : settings.value("cards", json::array())) {
            if (card.value("CardNo", "") != number) continue;
            if (pay.usedCards.count(number)) break;
            const json* product = productById(card.value("ProductID", ""));
            if (!product) break;
            pay.usedCards.insert(number);
            state.minutes += minutesOf(*product);
            record(*account, *product, newOrderNo(), "充值卡");
            return ScriptedReply::json(plainPayReply(1, "充值成功"));
        }
        return ScriptedReply::json(plainPayReply(0, "充值卡号无效或已被使用"));
    }
    // PayList: this account's new records, newest first, then the sample ones.
    std::vector<json> all(pay.records[*account].rbegin(), pay.records[*account].rend());
    for (const auto& row : settings.value("records", json::array())) all.push_back(row);
    // pageSize defaults to 10 and is at least 1; total is at least one page even with no records,
    // and 23 records at 10 a page give 3 pages.
    const std::int64_t size = std::max<std::int64_t>(1, settings.value("pageSize", std::int64_t{10}));
    const std::int64_t total = std::max<std::int64_t>(1, (static_cast<std::int64_t>(all.size()) + size - 1) / size);
    std::int64_t page = 1;
    // A CurrentPage that stoll cannot read (not a number, or out of range), or one below 1, is a
    // parameter error; a page past the last gives no rows but still result 1.
    try {
        page = std::stoll(request.value("CurrentPage"));
    } catch (const std::exception&) {
        return ScriptedReply::json(plainPayReply(0, "参数错误"));
    }
    if (page < 1) return ScriptedReply::json(plainPayReply(0, "参数错误"));
    json rows = json::array();
    // Page 3 at size 10 takes indexes 20 to 29, cut at the end of the list.
    for (std::int64_t i = (page - 1) * size; i < page * size && i < static_cast<std::int64_t>(all.size()); ++i)
        rows.push_back(all[static_cast<size_t>(i)]);
    return ScriptedReply::json({{"result", 1},
                                {"tip", ""},
                                {"total", total},
                                {"page", page},
                                {"records", all.size()},
                                {"rows", rows}});
}

} // namespace vk::localservice
