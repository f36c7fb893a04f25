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
// kind `cancelled` when cancel() came first.
class HttpTask {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    // Stops the request. Reports `cancelled` unless the request already
    // finished; then it does nothing.
    void cancel();
    bool isFinished() const { return finished_.load(); }

    // While a collector stands (on this thread), every request HttpClient
    // starts is handed to it; the innermost collector wins. Owners of work
    // use it to keep the requests that commands start for them.
    class Collector {
    public:
        using Sink = std::function<void(std::shared_ptr<HttpTask>)>;
        explicit Collector(Sink sink);
        ~Collector();
        Collector(const Collector&) = delete;
        Collector& operator=(const Collector&) = delete;
        // Hands `task` to the innermost collector of this thread, if any.
        static void offer(const std::shared_ptr<HttpTask>& task);

    private:
        Sink sink_;
        Collector* outer_;
    };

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
