/*
 * Sends HTTP requests to the service and turns the replies into success or failure callbacks. send
 * and postByFormDataWithURL build an HttpRequest with a query, JSON, form or multipart body.
 * sendWhenReachable then runs a reachability check and sends only when the network is up.
 * handleResponse checks status and content type, parses the body and moves to the main queue,
 * where handleResult reads the service's code fields or handleFailResult maps transport errors.
 * Checks under way are held in the shared pendingChecks list until they report.
 */
#include "uncalled/BaseRequest.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/DictionaryHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/json/Convert.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"
#include "platform/storage/Settings.h"
#include "service/ReplyReader.h"
#include "service/SettingKeys.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

constexpr const char* kSuccessCode = "00000";
constexpr const char* kJpegSuffix = ".jpg";
constexpr const char* kJpegType = "image/jpeg";
constexpr const char* kWavSuffix = ".wav";
constexpr const char* kWavType = "audio/wav";

// Checks under way: each monitor lives until its first report.
std::vector<std::shared_ptr<Reachability>>& pendingChecks() {
    // Holding the shared_ptr here keeps each monitor alive after checkNetworkWithSuccess returns;
    // the change handler keeps only a raw pointer.
    static std::vector<std::shared_ptr<Reachability>> checks;
    return checks;
}

// A parameter's text in a form or a multipart part: texts as they are,
// numbers and flags as decimal text, null as "", lists and objects as JSON.
std::string paramText(const nlohmann::json& value) {
    if (auto text = json::textFrom(value)) return *text;
    if (value.is_null()) return {};
    return json::dumpText(value);
}

std::vector<std::pair<std::string, std::string>> formPairs(const nlohmann::json& params) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // A non-object, such as null or a list, gives no pairs and so no query or form fields. Pairs
    // follow the object's own iteration order.
    if (!params.is_object()) return pairs;
    for (const auto& [key, value] : params.items()) pairs.emplace_back(key, paramText(value));
    return pairs;
}

// A value fit for a quoted header parameter: no line breaks, no quotes.
std::string quotedSafe(std::string text) {
    // Removing CR and LF keeps a name from ending the header line, and a quote becomes %22 so it
    // cannot close the quoted value.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    std::string out;
    for (char c : text) {
        if (c == '"') out += "%22";
        else out += c;
    }
    return out;
}

std::string makeBoundary() {
    // The generator is seeded once per thread. Each boundary is "Boundary+" and 32 hex digits: 16
    // from each of two 64-bit draws, lowest nibble first.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char hex[] = "0123456789abcdef";
    std::string boundary = "Boundary+";
    for (int i = 0; i < 2; ++i) {
        std::uint64_t bits = generator();
        for (int n = 0; n < 16; ++n, bits >>= 4) boundary += hex[bits & 0xf];
    }
    return boundary;
}

void deliverFailure(const BaseRequest::Failure& failure, const std::string& message, std::int64_t code) {
    if (failure) failure(message, code);
}

} // namespace

void BaseRequest::handleFailResult(const HttpError& error, const Failure& failure) {
    // Lost connections and timeouts show a warning and report kNetworkErrorCode. Every other error
    // reports kDataErrorCode with no warning, and kDataErrorText is the message in all three
    // cases.
    switch (error.kind) {
    case HttpErrorKind::connectionLost:
        UIViewHelper::showWarningWithStatus(BaseRequest::kConnectionLostText);
        deliverFailure(failure, BaseRequest::kDataErrorText, BaseRequest::kNetworkErrorCode);
        return;
    case HttpErrorKind::timedOut:
        UIViewHelper::showWarningWithStatus(BaseRequest::kTimedOutText);
        deliverFailure(failure, BaseRequest::kDataErrorText, BaseRequest::kNetworkErrorCode);
        return;
    default:
        deliverFailure(failure, BaseRequest::kDataErrorText, BaseRequest::kDataErrorCode);
        return;
    }
}

namespace {

// Global queue: reads the reply, then hands the outcome to the main queue.
void handleResponse(const HttpResponse& response, const std::set<std::string>& accepted,
                    const BaseRequest::Success& success, const BaseRequest::Failure& failure) {
    bool usable = !response.error.isError() && response.hasSuccessStatus();
    // An empty reply has no type to judge; it is not an object either.
    if (usable && !response.body.empty() && !accepted.contains(response.mimeType)) usable = false;
    if (!usable) {
        log::info("request failed: " + (response.error.isError() ? response.error.description
                                                                  : "status " + std::to_string(response.status) +
                                                                        ", type " + response.mimeType));
        Queue::main().async([error = response.error, failure] { BaseRequest::handleFailResult(error, failure); });
        return;
    }
    // A body that does not parse is passed on as null JSON, which handleResult reports as a data
    // error.
    auto reply = json::parseText(response.body);
    Queue::main().async([reply = reply ? std::move(*reply) : nlohmann::json(), success, failure] {
        BaseRequest::handleResult(reply, success, failure);
    });
}

} // namespace

std::string BaseRequest::getServerUrl(const std::string& url) const {
    if (url.empty()) return {};
    std::string head = url.substr(0, 4);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    if (head == "http") return url;
    return baseUrlPath + url;
}

void BaseRequest::checkNetworkWithSuccess(Block success, Block error) const {
    auto probe = Settings::current()->text(setting::reachabilityProbeHost);
    auto monitor = Reachability::forHost(probe);
    // The monitor is stored before start(), because a report that found no entry would be ignored
    // as already reported.
    pendingChecks().push_back(monitor);
    monitor->setChangeHandler([raw = monitor.get(), success = std::move(success),
                               error = std::move(error)](Reachability::Status status) {
        auto& checks = pendingChecks();
        auto it = std::find_if(checks.begin(), checks.end(), [raw](const auto& m) { return m.get() == raw; });
        if (it == checks.end()) return;  // reported before
        (*it)->stop();
        checks.erase(it);
        // Only Wi-Fi or mobile counts as reachable; any other status calls error.
        bool reachable = status == Reachability::Status::wifi || status == Reachability::Status::mobile;
        if (reachable) {
            if (success) success();
        } else if (error) {
            error();
        }
    });
    monitor->start();
}

std::set<std::string> BaseRequest::acceptedContentTypes(int contentType) {
    std::set<std::string> types;
    // The flags combine: kAcceptHtml | kAcceptPlain accepts the three text types. The JSON types
    // are used only when neither flag is set.
    if (contentType & kAcceptHtml) types.insert({"text/html", "text/txt"});
    if (contentType & kAcceptPlain) types.insert("text/plain");
    if (types.empty()) types = {"application/json", "text/json", "text/javascript"};
    return types;
}

void BaseRequest::send(HttpRequest::Method method, int contentType, const std::string& url,
                       const nlohmann::json& params, Success success, Failure failure) const {
    HttpRequest request;
    request.method = method;
    request.url = getServerUrl(url);
    request.timeout = kTimeoutSeconds;
    request.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringCache;
    // GET and DELETE carry parameters in the query, so contentType then only decides which reply
    // types are accepted.
    const bool inQuery = method == HttpRequest::Method::get || method == HttpRequest::Method::del;
    if (inQuery) {
        std::string query = Url::formBody(formPairs(params));
        // "?" starts the query unless the address already has one; otherwise "&" joins, so
        // "list?page=1" gets "&" and the encoded pairs. An empty query leaves the address
        // unchanged.
        if (!query.empty()) request.url += (request.url.find('?') == std::string::npos ? "?" : "&") + query;
    } else if (contentType & kJsonBody) {
        request.headers = {{"Content-Type", "application/json"}};
        // Null params are sent as "{}", so the JSON body is never the text null.
        request.body = json::dumpText(params.is_null() ? nlohmann::json::object() : params);
    } else {
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        request.body = Url::formBody(formPairs(params));
    }
    printReqUrl(request.url, params);
    sendWhenReachable(std::move(request), acceptedContentTypes(contentType), std::move(success), std::move(failure));
}

void BaseRequest::sendWhenReachable(HttpRequest request, std::set<std::string> accepted, Success success,
                                    Failure failure) const {
    // The request and callbacks are moved into sendNow, which runs only after the check reports
    // the network reachable.
    auto sendNow = [request = std::move(request), accepted = std::move(accepted), success, failure] {
        HttpClient::shared().send(request, [accepted, success, failure](const HttpResponse& response) {
            handleResponse(response, accepted, success, failure);
        });
    };
    auto unreachable = [failure] {
        // An unreachable network reports the service_failure text and code instead of
        // kNetworkErrorCode, and nothing is sent.
        deliverFailure(failure, service_failure::kUnreachableText, service_failure::kUnreachableCode);
    };
    checkNetworkWithSuccess(std::move(sendNow), std::move(unreachable));
}

void BaseRequest::getObjectWithContentType(int contentType, const std::string& url, const nlohmann::json& params,
                                           Delegate, Success success, Failure failure) {
    send(HttpRequest::Method::get, contentType, url, params, std::move(success), std::move(failure));
}

void BaseRequest::getObjectWithURL(const std::string& url, const nlohmann::json& params, Delegate delegate,
                                   Success success, Failure failure) {
    getObjectWithContentType(kDefaultGetFlags, url, params, std::move(delegate), std::move(success),
                             std::move(failure));
}

void BaseRequest::getListWithURL(const std::string& url, const nlohmann::json& params, Delegate delegate,
                                 Success success, Failure failure) {
    getObjectWithURL(url, params, std::move(delegate), std::move(success), std::move(failure));
}

void BaseRequest::postWithURL(const std::string& url, const nlohmann::json& params, int contentType, Delegate,
                              Success success, Failure failure) {
    send(HttpRequest::Method::post, contentType, url, params, std::move(success), std::move(failure));
}

void BaseRequest::putWithURL(const std::string& url, const nlohmann::json& params, int contentType, Delegate,
                             Success success, Failure failure) {
    send(HttpRequest::Method::put, contentType, url, params, std::move(success), std::move(failure));
}

void BaseRequest::deleteWithURL(const std::string& url, const nlohmann::json& params, int contentType, Delegate,
                                Success success, Failure failure) {
    send(HttpRequest::Method::del, contentType, url, params, std::move(success), std::move(failure));
}

std::string BaseRequest::multipartBody(const nlohmann::json& params, const std::string& fileName,
                                       const Bytes& uploadData, int mineType, const std::string& boundary) {
    // Any value other than kAudioMineType is sent as a JPEG.
    const bool audio = mineType == kAudioMineType;
    const std::string name = quotedSafe(fileName);
    std::string body;
    for (const auto& [key, value] : formPairs(params)) {
        body += "--" + boundary + "\r\n";
        // Each parameter becomes its own text part, in formPairs order, before the file part.
        body += "Content-Disposition: form-data; name=\"" + quotedSafe(key) + "\"\r\n\r\n";
        body += value + "\r\n";
    }
    body += "--" + boundary + "\r\n";
    // fileName is used both as the field name and as the file name, with a suffix chosen by type,
    // so "photo" goes out as filename "photo.jpg".
    body += "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + name +
            (audio ? kWavSuffix : kJpegSuffix) + "\"\r\n";
    body += std::string("Content-Type: ") + (audio ? kWavType : kJpegType) + "\r\n\r\n";
    body.append(uploadData.begin(), uploadData.end());
    // The CRLF before the final delimiter belongs to the delimiter, not to the file's bytes, and
    // the "--" after the boundary ends the body.
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

void BaseRequest::postByFormDataWithURL(const std::string& url, const nlohmann::json& params,
                                        const std::string& fileName, const Bytes& uploadData, int mineType,
                                        Delegate, Success success, Failure failure) {
    // A boundary that the content does not hold.
    std::string boundary, body;
    const std::string_view data(reinterpret_cast<const char*>(uploadData.data()), uploadData.size());
    const std::string paramsText = json::dumpText(params);
    // A new boundary is drawn while the current one occurs in the file bytes or in the JSON text
    // of the parameters.
    do {
        boundary = makeBoundary();
    } while (data.find(boundary) != std::string_view::npos || paramsText.find(boundary) != std::string::npos);
    body = multipartBody(params, fileName, uploadData, mineType, boundary);
    HttpRequest request;
    request.method = HttpRequest::Method::post;
    request.url = getServerUrl(url);
    request.timeout = kTimeoutSeconds;
    request.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringCache;
    request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
    request.body = std::move(body);
    printReqUrl(request.url, params);
    // Replies are judged against the default JSON types (flags 0).
    sendWhenReachable(std::move(request), acceptedContentTypes(0), std::move(success), std::move(failure));
}

std::string BaseRequest::jsonToString(const nlohmann::json& value) {
    return DictionaryHelpers::toJson(value).value_or("");
}

void BaseRequest::executeCallback(const std::function<void(const std::string& selector)>& callback,
                                  const Delegate& delegate, const std::string& selector) {
    if (!callback) return;
    // An empty selector skips the delegate check and calls back directly. Otherwise the delegate
    // must still exist and respond to the selector, or nothing is called.
    if (selector.empty()) {
        callback(selector);
        return;
    }
    auto target = delegate.lock();
    if (target && target->respondsToSelector(selector)) callback(selector);
}

void BaseRequest::printReqUrl(const std::string&, const nlohmann::json&) {}

void BaseRequest::handleResult(const nlohmann::json& reply, const Success& success, const Failure& failure) {
    if (!reply.is_object()) {
        deliverFailure(failure, kDataErrorText, kDataErrorCode);
        return;
    }
    const std::string code = DictionaryHelpers::getNSStringValueWithKey(reply, "code");
    // Later keys win, "msg" over "resultMsg" over "desc". Example: a reply with desc "A" and msg
    // "B" reports "B".
    std::string message = DictionaryHelpers::getNSStringValueWithKey(reply, "desc");
    if (DictionaryHelpers::ContainsKey(reply, "resultMsg"))
        message = DictionaryHelpers::getNSStringValueWithKey(reply, "resultMsg");
    if (DictionaryHelpers::ContainsKey(reply, "msg")) message = DictionaryHelpers::getNSStringValueWithKey(reply, "msg");

    // Any one test is enough: code "00000", a true "success", a "cmd" that is present and
    // non-zero, or a "state" that is present and equal to 1. The whole reply goes to success.
    const bool ok = code == kSuccessCode || DictionaryHelpers::getBoolValueWithKey(reply, "success") ||
                    (DictionaryHelpers::ContainsKey(reply, "cmd") &&
                     DictionaryHelpers::getNSIntegerValueWithKey(reply, "cmd") != 0) ||
                    (DictionaryHelpers::ContainsKey(reply, "state") &&
                     DictionaryHelpers::getNSIntegerValueWithKey(reply, "state") == 1);
    if (ok) {
        if (success) success(reply);
        return;
    }
    // Failure always uses kDataErrorCode; the text is the reply's own message when it has one.
    deliverFailure(failure, message.empty() ? kDataErrorText : message, kDataErrorCode);
}

} // namespace vk
