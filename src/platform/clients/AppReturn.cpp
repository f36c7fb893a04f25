/*
 * Keeps one process-wide handler and a record of every opened URL behind a mutex. open records the
 * URL first, then hands it to the handler on the main queue.
 */
#include "platform/clients/AppReturn.h"

#include <memory>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Queue.h"

namespace vk {

namespace {
std::mutex mutex;
// Held in a shared_ptr so open can take it under the lock and call it later, even if setHandler
// replaces it meanwhile.
std::shared_ptr<AppReturn::Handler> handler;
std::vector<std::string> urls;
} // namespace

void AppReturn::setHandler(Handler newHandler) {
    std::lock_guard lock(mutex);
    handler = newHandler ? std::make_shared<Handler>(std::move(newHandler)) : nullptr;
}

void AppReturn::open(const std::string& url) {
    std::shared_ptr<Handler> current;
    {
        std::lock_guard lock(mutex);
        urls.push_back(url);
        current = handler;
    }
    if (!current) {
        log::warning("app return: no handler for an opened URL");
        return;
    }
    Queue::main().async([current, url] { (*current)(url); });
}

std::vector<std::string> AppReturn::opened() {
    std::lock_guard lock(mutex);
    return urls;
}

void AppReturn::reset() {
    std::lock_guard lock(mutex);
    handler.reset();
    urls.clear();
}

} // namespace vk
