/*
 * Delivers a request's outcome at most once. finish claims the atomic flag, takes the completion
 * under the mutex and posts it with the response to the global queue. cancel finishes with a
 * `cancelled` response and, only when it won, runs the abort callback that stops the network work.
 */
#include "platform/net/HttpTask.h"

#include <utility>

#include "platform/core/Queue.h"

namespace vk {

HttpTask::HttpTask(std::string url, Completion completion, std::function<void()> abort)
    : url_(std::move(url)), completion_(std::move(completion)), abort_(std::move(abort)) {}

void HttpTask::cancel() {
    HttpResponse response;
    response.url = url_;
    response.error = {HttpErrorKind::cancelled, "The request was cancelled."};
    // When finish already ran, abort is not called, so a request that has already reported is not
    // cancelled in the client.
    if (!finish(std::move(response))) return;
    std::function<void()> abort;
    {
        std::lock_guard lock(mutex_);
        abort = std::move(abort_);
        abort_ = nullptr;
    }
    if (abort) abort();
}

bool HttpTask::finish(HttpResponse response) {
    // `exchange` lets exactly one caller win, even when finish is called from several threads.
    if (finished_.exchange(true)) return false;
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        completion = std::move(completion_);
        completion_ = nullptr;
    }
    if (completion) {
        Queue::global().async([completion = std::move(completion), response = std::move(response)]() mutable {
            completion(response);
            // The completion moves into a main-queue task, so what it captured is destroyed on the
            // main thread.
            Queue::main().async([done = std::exchange(completion, nullptr)] {});
        });
    }
    return true;
}

} // namespace vk
