#include "pay/WXUtil.h"

#include <cctype>
#include <future>

#include "platform/crypto/Digest.h"
#include "platform/net/HttpClient.h"

namespace vk {

std::string WXUtil::md5(const std::string& text) {
    std::string hex = crypto::md5Hex(text);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

std::string WXUtil::sha1(const std::string& text) {
    const crypto::Sha1Digest digest = crypto::sha1(text);
    return crypto::hexLower(digest.data(), digest.size());
}

std::optional<std::string> WXUtil::httpSend(const std::string& url, const std::string& method,
                                            const std::string& body) {
    HttpRequest request;
    request.url = url;
    if (method == "GET") request.method = HttpRequest::Method::get;
    else if (method == "PUT") request.method = HttpRequest::Method::put;
    else if (method == "DELETE") request.method = HttpRequest::Method::del;
    else request.method = HttpRequest::Method::post;
    request.headers = {{"Content-Type", "text/xml"}, {"charset", "UTF-8"}};
    request.body = body;
    request.timeout = kTimeout;
    request.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringCache;

    auto reply = std::make_shared<std::promise<std::optional<std::string>>>();
    auto answer = reply->get_future();
    HttpClient::shared().send(std::move(request), [reply](const HttpResponse& response) {
        if (response.error.isError() || response.status == 0) reply->set_value(std::nullopt);
        else reply->set_value(response.body);
    });
    return answer.get();
}

} // namespace vk
