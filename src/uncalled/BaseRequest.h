#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"

namespace vk {

// What a request's delegate answers: whether it handles a named callback.
class RequestDelegate {
public:
    virtual ~RequestDelegate() = default;
    virtual bool respondsToSelector(const std::string& selector) const = 0;
};

// A general REST request object: GET, POST, PUT, DELETE and a multipart
// upload over the app's HTTP client, each behind a reachability check of
// the probe host of the settings. Request methods are called on the main
// thread; exactly one of the two blocks runs, once, on the main queue:
//
//   event                                      outcome
//   probe host unreachable                     failure("当前网络不可用", -99),
//                                              nothing is sent
//   reply passes the reply test (below)        success(reply object)
//   reply object that fails it                 failure(desc/resultMsg/msg, 0),
//                                              "数据错误" when it has none
//   reply that is not a JSON object            failure("数据错误", 0)
//   connection lost                            warning "网络异常，请检查设备的网络连接或稍后再试",
//                                              failure("数据错误", -99)
//   time-out                                   warning "请求超时，请稍后再试",
//                                              failure("数据错误", -99)
//   any other transport error, an HTTP status  failure("数据错误", 0)
//   outside 200-299, a reply type not accepted
//
// Content-type flags (a bit set per call): kJsonBody sends the parameters of
// a POST or PUT as a JSON body (else form-encoded; GET and DELETE carry them
// in the query); kAcceptHtml ("text/html", "text/txt") and kAcceptPlain
// ("text/plain") make the set of accepted reply types, which replaces the
// JSON types accepted otherwise.
//
// The delegate arguments are not used by the requests.
class BaseRequest {
public:
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const std::string& message, std::int64_t code)>;
    using Block = std::function<void()>;
    // Weak: the delegate is the screen that started the request.
    using Delegate = std::weak_ptr<RequestDelegate>;
    using Bytes = std::vector<std::uint8_t>;

    enum ContentTypeFlag : int {
        kJsonBody = 0x02,
        kAcceptHtml = 0x08,
        kAcceptPlain = 0x10,
    };
    // The flags of the plain GET calls: none that changes anything.
    static constexpr int kDefaultGetFlags = 0x04;
    // mineType of an audio upload (anything else uploads a JPEG picture).
    static constexpr int kAudioMineType = 2;

    static constexpr const char* kDataErrorText = "数据错误";
    static constexpr const char* kConnectionLostText = "网络异常，请检查设备的网络连接或稍后再试";
    static constexpr const char* kTimedOutText = "请求超时，请稍后再试";
    static constexpr std::int64_t kDataErrorCode = 0;
    static constexpr std::int64_t kNetworkErrorCode = -99;
    static constexpr double kTimeoutSeconds = 30;

    BaseRequest() = default;
    virtual ~BaseRequest() = default;

    // The prefix of relative addresses.
    std::string baseUrlPath;

    void getObjectWithContentType(int contentType, const std::string& url, const nlohmann::json& params,
                                  Delegate delegate, Success success, Failure failure);
    // GET with kDefaultGetFlags.
    void getObjectWithURL(const std::string& url, const nlohmann::json& params, Delegate delegate, Success success,
                          Failure failure);
    void getListWithURL(const std::string& url, const nlohmann::json& params, Delegate delegate, Success success,
                        Failure failure);
    void postWithURL(const std::string& url, const nlohmann::json& params, int contentType, Delegate delegate,
                     Success success, Failure failure);
    void putWithURL(const std::string& url, const nlohmann::json& params, int contentType, Delegate delegate,
                    Success success, Failure failure);
    void deleteWithURL(const std::string& url, const nlohmann::json& params, int contentType, Delegate delegate,
                       Success success, Failure failure);
    // A multipart POST: the parameters as text parts, then one file part
    // named `fileName` holding `uploadData`, sent as "<fileName>.jpg"
    // (image/jpeg), or "<fileName>.wav" (audio/wav) when mineType is 2.
    void postByFormDataWithURL(const std::string& url, const nlohmann::json& params, const std::string& fileName,
                               const Bytes& uploadData, int mineType, Delegate delegate, Success success,
                               Failure failure);

    // "" for "", the address itself when it begins with "http" (any case),
    // else baseUrlPath followed by it.
    std::string getServerUrl(const std::string& url) const;
    // Runs `success` when the probe host is reachable (Wi-Fi or mobile
    // data), else `error`; on the main queue.
    void checkNetworkWithSuccess(Block success, Block error) const;
    // Pretty-printed UTF-8 JSON text; "" when the value cannot be written
    // (a text that is not UTF-8).
    static std::string jsonToString(const nlohmann::json& value);
    // With a selector name: calls `callback` with it when the delegate
    // responds to it. With "": calls `callback` with "".
    static void executeCallback(const std::function<void(const std::string& selector)>& callback,
                                const Delegate& delegate, const std::string& selector);
    // Writes nothing: addresses and parameters may carry user data.
    static void printReqUrl(const std::string& url, const nlohmann::json& params);

    // The reply test, on a reply object: success when `code` reads
    // "00000", `success` is true, `cmd` is present and not 0, or `state` is
    // 1. Calls one block at once.
    static void handleResult(const nlohmann::json& reply, const Success& success, const Failure& failure);
    // A transport error or an unusable reply (main thread): a lost
    // connection or a time-out shows its warning and fails with code -99;
    // anything else fails with code 0. The message is "数据错误".
    static void handleFailResult(const HttpError& error, const Failure& failure);
    // The reply types accepted for the flags.
    static std::set<std::string> acceptedContentTypes(int contentType);
    // The body a multipart upload sends (parts in the order above).
    static std::string multipartBody(const nlohmann::json& params, const std::string& fileName,
                                     const Bytes& uploadData, int mineType, const std::string& boundary);

private:
    void send(HttpRequest::Method method, int contentType, const std::string& url, const nlohmann::json& params,
              Success success, Failure failure) const;
    // Sends once the probe host is known to be reachable.
    void sendWhenReachable(HttpRequest request, std::set<std::string> accepted, Success success,
                           Failure failure) const;
};

} // namespace vk
