#pragma once

#include <string>

namespace vk {

// How a request failed at the transport level. An HTTP status outside
// 200-299 is not an error here: the reply is delivered with its status.
enum class HttpErrorKind {
    none,
    cancelled,       // HttpTask::cancel() was called
    timedOut,        // the request's time-out passed
    cannotConnect,   // no server answered: refused, unknown host, no route
    connectionLost,  // the connection broke before the reply was complete
    tooLarge,        // the reply passed the request's size limit
    redirectRefused, // a redirect the request may not follow (see RedirectPolicy)
    other,           // a bad address, a TLS failure, anything else
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::none;
    std::string description;  // for people; never holds a body or a query

    bool isError() const { return kind != HttpErrorKind::none; }
};

} // namespace vk
