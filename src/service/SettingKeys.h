#pragma once

// The keys of the app's settings file, as dotted paths into its nested
// objects. settings.sample.json at the top of the repository shows every
// one; AppSettings checks the ones the app cannot start without.
namespace vk::setting {

// The service's server.
inline constexpr const char* serviceHost = "service.host";
inline constexpr const char* servicePort = "service.port";
inline constexpr const char* serviceScheme = "service.scheme"; // "http" or "https"
inline constexpr const char* reachabilityProbeHost = "reachability.probeHost";

// Optional: where the app keeps its files (AppSettings hands it to AppPaths).
inline constexpr const char* dataRoot = "storage.dataRoot";

// The merchant the app is built for.
inline constexpr const char* defaultMerchantCode = "merchant.defaultCode";
inline constexpr const char* hotlineNumbers = "merchant.hotlines"; // array of texts

// Outside services.
inline constexpr const char* analyticsAppKey = "analytics.appKey";
inline constexpr const char* pushAppKey = "push.appKey";
inline constexpr const char* sharingAppKey = "sharing.appKey";
inline constexpr const char* shareLinkUrl = "sharing.linkUrl";
// Optional: whether the phone has the WeChat app and the QQ app to share to
// (true or false; true when absent).
inline constexpr const char* sharingWechatInstalled = "sharing.wechatInstalled";
inline constexpr const char* sharingQqInstalled = "sharing.qqInstalled";
inline constexpr const char* wechatAppId = "wechat.appId";
inline constexpr const char* wechatAppSecret = "wechat.appSecret";
inline constexpr const char* qqAppId = "qq.appId";
inline constexpr const char* qqAppKey = "qq.appKey";

// Alipay payments. The private key is the Base64 body of an unencrypted
// PKCS#8 RSA key (PEM text without its marker lines; line breaks allowed).
inline constexpr const char* alipayPartner = "alipay.partner";
inline constexpr const char* alipaySellerId = "alipay.sellerId";
inline constexpr const char* alipayNotifyUrl = "alipay.notifyUrl";
inline constexpr const char* alipayShowUrl = "alipay.showUrl";
inline constexpr const char* alipayPrivateKey = "alipay.privateKey";
inline constexpr const char* alipayReturnScheme = "alipay.returnScheme";

// WeChat Pay's order interface (optional group: read only when used).
inline constexpr const char* wechatPayApiHost = "wechatPay.apiHost";
inline constexpr const char* wechatPayScheme = "wechatPay.scheme";  // optional; "https" when absent
inline constexpr const char* wechatPayMerchantId = "wechatPay.merchantId";
inline constexpr const char* wechatPayApiKey = "wechatPay.apiKey";
inline constexpr const char* wechatPayClientIp = "wechatPay.clientIp";

// The phone the platform plays.
inline constexpr const char* deviceModel = "device.model";               // e.g. "iPhone7,1"
inline constexpr const char* deviceSystemVersion = "device.systemVersion";
inline constexpr const char* screenWidth = "device.screen.width";         // points
inline constexpr const char* screenHeight = "device.screen.height";       // points
inline constexpr const char* screenScale = "device.screen.scale";
// "authorized", "denied" or "notDetermined".
inline constexpr const char* addressBookAuthorization = "device.addressBookAuthorization";

} // namespace vk::setting
