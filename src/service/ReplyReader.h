#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "service/ServiceFailure.h"

namespace vk {

struct HttpError;
struct HttpResponse;

// What became of a request before its reply's `result` is looked at.
struct ReplyReading {
    enum class Kind {
        object,    // a JSON object: go on with `result`
        failure,   // report `failure`
        silent,    // the request was cancelled: report nothing
    };
    Kind kind = Kind::silent;
    nlohmann::json object;
    ServiceFailure failure;
};

// Turns what the HTTP client delivered into a reply object or a failure,
// without side effects (safe on any thread):
//  - a cancelled request: silent;
//  - any other transport error (a lost connection included): the message
//    of handleErrorResponse, code 0;
//  - an HTTP status outside 200-299: "服务器繁忙，请稍后再试", 0;
//  - an empty body (or only white space): "网络请求发生未知错误", 0;
//  - a content type other than text/plain, text/html, text/txt and
//    application/json (parameters such as a charset allowed), or a body
//    that is not JSON (malformed, truncated, not UTF-8, numbers out of
//    range, nested too deep): "服务器返回的数据无法识别", 0;
//  - JSON that is not an object: "读取数据异常", 5;
//  - otherwise the object.
// Descriptions never quote the body.
class ReplyReader {
public:
    static ReplyReading read(const HttpResponse& response);

    // The message a person reads for a transport error: a lost connection,
    // a time-out, no server to connect to, anything else.
    static std::string handleErrorResponse(const HttpError& error);

    // The reply's `result`: 0 when absent or null, a text read as a number,
    // a value beyond 32 bits saturated.
    static std::int32_t resultOf(const nlohmann::json& reply);
    // The reply's `tip` as text: "" when absent or null, a number as its
    // decimal text, anything else as its JSON text.
    static std::string tipOf(const nlohmann::json& reply);

    // Whether the content type is one the road reads as JSON.
    static bool isAcceptedMimeType(std::string_view mimeType);
};

} // namespace vk
