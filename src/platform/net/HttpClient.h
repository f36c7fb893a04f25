#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpTask.h"

namespace vk {

class UrlCache;

// The app's one HTTP client: libcurl transfers driven by one worker thread,
// one cookie store shared by every request, and a small cache of GET replies.
// Every method is thread-safe. Completions run on the global queue, exactly
// once per request (see HttpTask).
class HttpClient {
public:
    using Completion = HttpTask::Completion;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    static HttpClient& shared();

    std::shared_ptr<HttpTask> send(HttpRequest request, Completion completion);
    std::shared_ptr<HttpTask> get(const std::string& url, double timeout, Completion completion);
    // A POST of `body`, sent as it is, with the given header fields.
    std::shared_ptr<HttpTask> post(const std::string& url, Headers headers, std::string body, double timeout,
                                   Completion completion);

    // Holds every request sent from now on (queued in order; a cancelled one
    // never goes) until `releaseRequests`, or until `limit` seconds have
    // passed. A launch holds them for its first frame: the first request
    // loads the HTTP stack's libraries, which would share the processor and
    // the address space with drawing that frame.
    void holdRequests(double limit);
    void releaseRequests();
    // Waits while the HTTP stack is being loaded (a released hold, or a first
    // request), so that a process that ends does not unload it from under
    // the thread loading it. Returns at once while requests are held.
    void finishOpening();

    // Forgets every cookie; later requests carry none until a reply sets one.
    void clearCookies();
    // Forgets every cached reply.
    void clearCache();

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    struct Impl;
    HttpClient();
    std::unique_ptr<Impl> impl_;
};

} // namespace vk
