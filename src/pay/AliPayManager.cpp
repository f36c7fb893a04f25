/*
 * Turns a service order into a signed Alipay order text and relays the payment client's answer.
 * checkServiceOrder vets the order, makeOrder fills an Order from it and the merchant settings,
 * and signedOrder signs its text with the private key setting. payWithOrder keeps the caller's
 * callback, then hands the text and return scheme to AlipayClient. Results reach handleResultDic
 * from that call or from handleOpenURL, and statusOf turns `resultStatus` into the integer the
 * kept callback hears.
 */
#include "pay/AliPayManager.h"

#include <cctype>
#include <climits>
#include <random>

#include "pay/RSADataSigner.h"
#include "platform/clients/AlipayClient.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "service/ProjDataConfig.h"
#include "service/SettingKeys.h"

namespace vk {

namespace {

// A merchant setting's text; the failure names the key, never a value.
Result<std::string> merchantSetting(const char* key) {
    auto settings = Settings::installed();
    if (!settings) return Failure{"no settings are installed"};
    auto value = settings->tryText(key);
    if (!value.ok()) return Failure{std::string("the setting ") + key + " is missing or not a text"};
    // An empty text counts as missing, so returnScheme falls back to its default for it too.
    if (value.value().empty()) return Failure{std::string("the setting ") + key + " is empty"};
    return value.value();
}

// Whether a text may stand between the quotes of an order pair: no double
// quote and no control character (C0, DEL, or C1 in UTF-8).
bool quotableText(const std::string& text) {
    // Scans byte by byte; only the C1 range needs two bytes, since U+0080 to U+009F are 0xC2
    // followed by 0x80 to 0x9F in UTF-8.
    for (size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c < 0x20 || c == 0x7f) return false;
        // The bound check keeps a trailing lone 0xC2 from reading past the end; such a byte
        // passes.
        if (c == 0xc2 && at + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + 1]);
            if (next >= 0x80 && next <= 0x9f) return false;
        }
    }
    return true;
}

} // namespace

Status<> AliPayManager::checkServiceOrder(const OrderModel& serviceOrder) {
    // Each text is copied into an optional, so OrderNo always counts as present, while an absent
    // Name or Describe is skipped.
    const std::pair<const char*, const std::optional<std::string>> texts[] = {
        {"OrderNo", serviceOrder.OrderNo}, {"Name", serviceOrder.Name}, {"Describe", serviceOrder.Describe}};
    for (const auto& [field, text] : texts) {
        if (text && !quotableText(*text))
            return Failure{std::string("the order's ") + field + " holds a quote or a control character"};
    }
    // An empty OrderNo fails, as does any byte outside ASCII letters, digits, '-' and '_', so
    // UTF-8 letters are refused.
    if (serviceOrder.OrderNo.empty() ||
        serviceOrder.OrderNo.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") !=
            std::string::npos)
        return Failure{"the order's OrderNo is not letters, digits, '-' and '_'"};
    // The amount as the text carries it must be the service's exactly: a
    // whole number of fen, at least one, at most any product's price.
    const auto fen = priceInFen(serviceOrder.Price);
    if (!fen) return Failure{"the order's Price is not a whole number of fen"};
    // Zero and negative prices stop here: -0.05 gives -5 fen.
    if (*fen <= 0) return Failure{"the order's Price is not an amount above zero"};
    // 10,000,000 fen passes; one fen more does not.
    if (*fen > kMaxPriceFen) return Failure{"the order's Price is above any product's"};
    return {};
}

AliPayManager& AliPayManager::shareAliPayManager() {
    // Owned by a shared_ptr so weak_from_this() in payWithOrder and handleOpenURL has an owner to
    // lock; callers get a reference.
    static const std::shared_ptr<AliPayManager> instance = std::make_shared<AliPayManager>();
    return *instance;
}

std::string AliPayManager::returnScheme() {
    auto scheme = merchantSetting(setting::alipayReturnScheme);
    // No Settings at all, or a missing or empty setting, gives kDefaultReturnScheme.
    return scheme.ok() ? scheme.value() : std::string(kDefaultReturnScheme);
}

Result<Order> AliPayManager::makeOrder(const OrderModel& serviceOrder) {
    // Checked first, so a bad order fails before any setting is read.
    if (auto accepted = checkServiceOrder(serviceOrder); !accepted) return accepted.error();
    auto partner = merchantSetting(setting::alipayPartner);
    if (!partner) return partner.error();
    auto seller = merchantSetting(setting::alipaySellerId);
    if (!seller) return seller.error();
    auto showUrl = merchantSetting(setting::alipayShowUrl);
    if (!showUrl) return showUrl.error();

    Order order;
    order.partner = partner.value();
    order.sellerID = seller.value();
    order.outTradeNO = serviceOrder.OrderNo;
    order.subject = serviceOrder.Name;
    order.body = serviceOrder.Describe;
    // The dereference relies on checkServiceOrder having accepted the price: 30 yuan becomes 3000
    // fen, then "30.00".
    order.totalFee = formatTotalFee(*priceInFen(serviceOrder.Price));
    // No separator is added between the base URL and the page.
    order.notifyURL = ProjDataConfig::GET_BASE_URL() + kNotifyPage;
    order.service = kService;
    order.paymentType = kPaymentType;
    order.inputCharset = kInputCharset;
    order.itBPay = kItBPay;
    order.showURL = showUrl.value();
    return order;
}

Result<std::string> AliPayManager::signedOrder(const OrderModel& serviceOrder) {
    auto order = makeOrder(serviceOrder);
    if (!order) return order.error();
    // The logged text holds the order's fields and merchant ids; the key is read only after it.
    const std::string orderSpec = order.value().description();
    log::info("orderSpec = " + orderSpec);

    auto key = merchantSetting(setting::alipayPrivateKey);
    if (!key) return key.error();
    // One signer per key text: the key is read and checked once.
    static std::shared_ptr<RSADataSigner> signer;
    // Reuses the signer when it already holds this key text; otherwise RSASignerCreate builds one,
    // so a changed setting takes effect on the next order.
    if (!signer || !signer->holdsKey(key.value())) signer = RSASignerCreate(key.value());
    auto signature = signer->signString(orderSpec);
    // The message names the setting, never the key's text.
    if (!signature)
        return Failure{std::string("the order could not be signed: the setting ") + setting::alipayPrivateKey +
                       " holds no usable unencrypted PKCS#8 RSA key"};
    // signString's result goes in unchanged as the signature text.
    return signedOrderText(orderSpec, *signature);
}

std::uint64_t AliPayManager::payWithOrder(const OrderModel& order, PaymentCallback callback) {
    // The new callback replaces any kept one before signing, so a late answer to an earlier
    // payment reaches this caller.
    callback_ = std::move(callback);
    // Ids count up from 1, so a payment's id is never 0.
    const std::uint64_t id = ++callbackId_;

    auto text = signedOrder(order);
    if (!text) {
        log::error("alipay: payment not started: " + text.error().message);
        if (callback_) {
            // Called through a copy, so a callback that starts another payment and replaces
            // callback_ does not destroy the function while it runs. The id is still returned and
            // the callback stays kept.
            PaymentCallback report = callback_;
            report(kSigningFailed, std::string(kSigningFailedMessage));
        }
        return id;
    }
    // The manager is app-wide, not a screen: the client's answer must not keep it alive.
    AlipayClient::shared().pay(text.value(), returnScheme(),
                               [weak = weak_from_this()](const nlohmann::json& result) {
                                   // Once the manager is gone, the result is dropped.
                                   if (auto self = weak.lock()) self->handleResultDic(result);
                               });
    return id;
}

void AliPayManager::dropCallback(std::uint64_t id) {
    // An older id, from a payment since replaced, leaves the newer callback alone.
    if (id == callbackId_) callback_ = nullptr;
}

bool AliPayManager::handleOpenURL(const std::string& url) {
    // The manager is app-wide, not a screen: the client's answer must not keep it alive.
    AlipayClient::shared().processOrderWithPaymentResult(url, [weak = weak_from_this()](const nlohmann::json& result) {
        if (auto self = weak.lock()) self->handleResultDic(result);
    });
    // True whether or not the URL carried a payment result.
    return true;
}

int AliPayManager::statusOf(const nlohmann::json& result) {
    // A non-object, a missing key, and a value that is neither number nor string (null, bool,
    // array) each give 0.
    if (!result.is_object()) return 0;
    auto status = result.find("resultStatus");
    if (status == result.end()) return 0;
    if (status->is_number_integer()) {
        auto value = status->get<long long>();
        // A 64-bit value outside int gives 0 instead of a truncated status.
        return value > INT_MAX || value < INT_MIN ? 0 : static_cast<int>(value);
    }
    // A real is truncated toward zero: 9000.7 gives 9000.
    if (status->is_number()) return static_cast<int>(status->get<double>());
    if (!status->is_string()) return 0;
    // Leading white space, a sign and digits, as a text's integer value.
    const std::string& text = status->get_ref<const std::string&>();
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    long long value = 0;
    // Digits stop at the first non-digit, so "9000abc" gives 9000 and "abc" gives 0.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        // Checked after every digit, so value never passes INT_MAX*10+9 and cannot overflow;
        // "-99999999999" clamps to INT_MIN.
        if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
    }
    // Here the magnitude is at most INT_MAX, so negating and casting keep it exact.
    return static_cast<int>(negative ? -value : value);
}

void AliPayManager::handleResultDic(const nlohmann::json& result) {
    // With no kept callback (dropped, reset or never set), the result goes nowhere.
    if (!callback_) return;
    std::optional<std::string> memo;
    if (result.is_object()) {
        auto found = result.find("memo");
        // A memo that is not a string counts as absent.
        if (found != result.end() && found->is_string()) memo = found->get<std::string>();
    }
    // A copy: the callback may start another payment, which replaces it.
    PaymentCallback callback = callback_;
    // callback_ itself stays kept, so a second result for the same payment reaches it again.
    callback(statusOf(result), memo);
}

std::string AliPayManager::generateTradeNO() {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device random;
    // Each of the 15 characters is drawn uniformly from the 36 of kAlphabet; index 35 is 'Z', the
    // last before the array's terminating null.
    std::uniform_int_distribution<int> pick(0, 35);
    std::string number;
    for (int i = 0; i < 15; ++i) number.push_back(kAlphabet[pick(random)]);
    return number;
}

} // namespace vk
