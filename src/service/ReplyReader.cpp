/*
 * Sorts an HTTP response into a failure with its message and code, a reply object, or nothing for
 * a cancelled request, and reads the result and tip keys from that object. The checks run in a
 * fixed order: transport error, status, blank body, content type, JSON parse, object shape. The
 * first check that fails decides, so a blank body with an unaccepted type reports the
 * unknown-error text. Transport-level failures carry kTransportCode, and a JSON reply that is not
 * an object carries kReplyCode.
 */
#include "service/ReplyReader.h"

#include <array>

#include "model/DictionaryHelpers.h"
#include "platform/core/Log.h"
#include "platform/json/Convert.h"
#include "platform/net/HttpResponse.h"

namespace vk {

namespace {

ReplyReading failureOf(std::string message, std::int32_t code) {
    ReplyReading r;
    r.kind = ReplyReading::Kind::failure;
    r.failure = {std::move(message), code};
    return r;
}

bool isBlank(std::string_view body) {
    // A body of only spaces, tabs and line breaks counts as blank, the same as an empty one.
    return body.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

bool ReplyReader::isAcceptedMimeType(std::string_view mimeType) {
    static constexpr std::array<std::string_view, 4> accepted{"text/plain", "text/html", "text/txt",
                                                               "application/json"};
    for (auto type : accepted) {
        if (mimeType == type) return true;
    }
    return false;
}

std::string ReplyReader::handleErrorResponse(const HttpError& error) {
    using namespace service_failure;
    // Only a lost connection, a time-out and a refused connection get their own text; every other
    // kind falls through to the general request-failure text.
    switch (error.kind) {
    case HttpErrorKind::connectionLost: return kConnectionLostText;
    case HttpErrorKind::timedOut: return kTimedOutText;
    case HttpErrorKind::cannotConnect: return kCannotConnectText;
    case HttpErrorKind::none:
    case HttpErrorKind::cancelled:
    case HttpErrorKind::tooLarge:
    case HttpErrorKind::redirectRefused:
    case HttpErrorKind::other: break;
    }
    return kRequestFailedText;
}

ReplyReading ReplyReader::read(const HttpResponse& response) {
    using namespace service_failure;
    if (response.error.isError()) {
        // A cancelled request yields a default reading, which the caller passes over without
        // reporting.
        if (response.error.kind == HttpErrorKind::cancelled) return {};
        // Only the error's description is logged, never the body.
        log::info("request road: " + response.error.description);
        return failureOf(handleErrorResponse(response.error), kTransportCode);
    }
    if (!response.hasSuccessStatus()) {
        log::info("request road: the server answered with status " + std::to_string(response.status));
        return failureOf(kServerErrorText, kTransportCode);
    }
    if (isBlank(response.body)) return failureOf(kUnknownErrorText, kTransportCode);
    if (!isAcceptedMimeType(response.mimeType)) {
        log::info("request road: a reply of the unacceptable content type " +
                  (response.mimeType.empty() ? std::string("none") : response.mimeType));
        return failureOf(kBadReplyText, kTransportCode);
    }
    auto value = json::parseText(response.body);
    if (!value) {
        log::info("request road: a reply that is not JSON");
        return failureOf(kBadReplyText, kTransportCode);
    }
    // Valid JSON such as an array or a number is read as a failed reply rather than a transport
    // failure.
    if (!value->is_object()) return failureOf(kUnreadableText, kReplyCode);
    ReplyReading r;
    r.kind = ReplyReading::Kind::object;
    r.object = std::move(*value);
    return r;
}

std::int32_t ReplyReader::resultOf(const nlohmann::json& reply) {
    return DictionaryHelpers::getIntValueWithKey(reply, "result");
}

std::string ReplyReader::tipOf(const nlohmann::json& reply) {
    return DictionaryHelpers::getNSStringValueWithKey(reply, "tip");
}

} // namespace vk
