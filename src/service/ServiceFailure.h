#pragma once

#include <cstdint>
#include <string>

namespace vk {

// A failure as the caller's failure block receives it.
struct ServiceFailure {
    std::string message;
    std::int32_t code = 0;
    bool operator==(const ServiceFailure&) const = default;
};

// Messages and codes of the request road.
namespace service_failure {
inline constexpr const char* kUnknownErrorText = "网络请求发生未知错误";  // empty reply body, code 0
inline constexpr const char* kLoadFailedText = "数据加载失败";           // result 1, nothing to hand on, code 5
inline constexpr const char* kUnreadableText = "读取数据异常";           // result 1, reply unreadable, code 5
inline constexpr const char* kUnreachableText = "当前网络不可用";        // network known down, code -99
// Transport failures, code 0: what a person reads instead of the HTTP
// client's English description.
inline constexpr const char* kConnectionLostText = "网络异常，请检查设备的网络连接或稍后再试";
inline constexpr const char* kTimedOutText = "请求超时，请稍后再试";
inline constexpr const char* kCannotConnectText = "无法连接服务器，请检查设备的网络连接或稍后再试";
inline constexpr const char* kRequestFailedText = "网络请求失败，请稍后再试";
inline constexpr const char* kServerErrorText = "服务器繁忙，请稍后再试";     // HTTP status outside 200-299
inline constexpr const char* kBadReplyText = "服务器返回的数据无法识别";      // content type or JSON unreadable
inline constexpr std::int32_t kTransportCode = 0;
inline constexpr std::int32_t kReplyCode = 5;
inline constexpr std::int32_t kUnreachableCode = -99;
// A reply that ended the login (result 4 while a user was held), message
// "": the session-expiry alert says it all, so a screen shows nothing of
// its own and only ends what it started (its spinner).
inline constexpr std::int32_t kSessionEndedCode = -4;
} // namespace service_failure

} // namespace vk
