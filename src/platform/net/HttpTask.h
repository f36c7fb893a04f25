#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/HttpResponse.h"

namespace vk {

// The handle of one request sent through HttpClient. Its completion runs
// exactly once, on the global queue: with the reply, with the error, or with
// kind `cancelled` when cancel() came first. The completion is then let go
// on the main queue, so that what it holds of its sender (a screen's
// blocks, and through them the screen) ends on the main thread.
//
// Who sent a request keeps its handle with the request's owner: the Scope
// of the screen it fills (cancelled with the screen), or an owner that
// outlives screens.
class HttpTask {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    // Stops the request. Reports `cancelled` unless the request already
    // finished; then it does nothing.
    void cancel();
    bool isFinished() const { return finished_.load(); }

private:
    friend class HttpClient;
    HttpTask(std::string url, Completion completion, std::function<void()> abort);
    // The first call delivers the response and returns true; later calls
    // return false and deliver nothing.
    bool finish(HttpResponse response);

    std::string url_;
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    Completion completion_;
    std::function<void()> abort_;
};

} // namespace vk
