/*
 * Runs every HTTP request on one worker thread that owns a libcurl multi handle. `send` answers a
 * GET from the cache when it can; otherwise it wraps the request in a Transfer and queues it under
 * the mutex. The worker, woken by `curl_multi_wakeup`, takes the queued adds and cancels, sets up
 * each easy handle, drives them all with `curl_multi_perform`, and turns each finished one into an
 * HttpResponse passed to the task's `finish`. The header and body callbacks apply the size limit
 * and the redirect policy while the transfer runs. A hold keeps queued transfers back, and the
 * worker does not initialise libcurl until the first hold is over.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>

#include "platform/core/Log.h"
#include "platform/net/RedirectPolicy.h"
#include "platform/net/UrlCache.h"
#include "platform/net/Url.h"

namespace vk {

namespace {

// Seconds, used when a request's timeout is zero or negative.
constexpr double defaultTimeout = 60;

// Seconds on the steady clock; the cache is stored and looked up on this same time base, so
// wall-clock changes do not age entries.
double steadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Strips spaces, tabs, CR and LF at both ends, so " a b\r\n" gives "a b"; an all-blank string
// gives "".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Keeps what comes before the first ';' (the whole value when there is none), trimmed and lowered:
// "Text/HTML; charset=UTF-8" gives "text/html".
std::string mimeTypeOf(const std::string& contentType) {
    std::string mime = trim(contentType.substr(0, contentType.find(';')));
    std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return std::tolower(c); });
    return mime;
}

// A header line must stay one line: a value cannot smuggle in another field.
std::string oneLine(std::string s) {
    std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
    return s;
}

// GET is returned after the switch, so the get case and any value not listed both yield "GET".
const char* methodName(HttpRequest::Method method) {
    switch (method) {
    case HttpRequest::Method::post:
        return "POST";
    case HttpRequest::Method::put:
        return "PUT";
    case HttpRequest::Method::del:
        return "DELETE";
    case HttpRequest::Method::get:
        break;
    }
    return "GET";
}

// CURLE_OK gives kind none. For codes not listed, the text is libcurl's detailed message from the
// handle's error buffer when it wrote one, else curl's generic text for the code.
HttpError errorFor(CURLcode code, const char* detail) {
    switch (code) {
    case CURLE_OK:
        return {};
    case CURLE_OPERATION_TIMEDOUT:
        return {HttpErrorKind::timedOut, "The request timed out."};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {HttpErrorKind::cannotConnect, "A server with the specified hostname could not be found."};
    case CURLE_COULDNT_CONNECT:
        return {HttpErrorKind::cannotConnect, "Could not connect to the server."};
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return {HttpErrorKind::connectionLost, "The network connection was lost."};
    case CURLE_FILESIZE_EXCEEDED:
        return {HttpErrorKind::tooLarge, "The reply is larger than the request allows."};
    case CURLE_TOO_MANY_REDIRECTS:
        return {HttpErrorKind::redirectRefused, "The server redirected the request too many times."};
    default:
        return {HttpErrorKind::other, detail && *detail ? std::string(detail) : curl_easy_strerror(code)};
    }
}

// One request on its way.
struct Transfer {
    // Matches the HttpTask's cancel callback to this transfer, both in `toCancel` and as the key
    // of `active`.
    uint64_t id = 0;
    std::shared_ptr<HttpTask> task;
    HttpRequest request;
    HttpResponse response;
    // Owned here and freed by the destructor, so the worker removes it from the multi handle
    // before it destroys the Transfer.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // libcurl writes its detailed failure text here (set in prepare); errorFor reads it.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    int replyStatus = 0;        // of the reply whose header is arriving
    HttpError stoppedBecause;   // set when a callback stopped the transfer

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

// Returning anything but the size given stops the transfer (CURLE_WRITE_ERROR).
size_t onBody(char* data, size_t size, size_t count, void* user) {
    // The byte count is size times count. Example: limit 8 388 608, body already 8 388 000, a
    // chunk of 16 384 gives 8 404 384, which is over the limit. The callback then records tooLarge
    // and returns 0, and complete reports that record instead of libcurl's write error.
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t.response.body.size() + n > t.request.maxReplyBytes) {
        t.stoppedBecause = {HttpErrorKind::tooLarge, "The reply is larger than " +
                                                          std::to_string(t.request.maxReplyBytes) + " bytes."};
        return 0;
    }
    t.response.body.append(data, n);
    return n;
}

// The absolute address a Location value names, resolved against `base`.
std::string resolveLocation(const std::string& base, const std::string& location) {
    // libcurl's URL parser resolves a relative Location against the base set first; "" comes back
    // when either part fails to parse or the handle cannot be made.
    CURLU* url = curl_url();
    if (!url) return {};
    std::string out;
    char* text = nullptr;
    if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
        out = text;
    }
    // `curl_free` accepts null, so this frees the text on every path.
    curl_free(text);
    curl_url_cleanup(url);
    return out;
}

// Only replies with these statuses get their Location checked in onHeader.
bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    auto& response = t.response;
    // libcurl calls this once per header line, CRLF included; the blank line that ends a header
    // has no colon and is dropped.
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        response.headers.clear();  // a new reply after a redirect or "100 Continue"
        auto space = line.find(' ');
        // The status is the number after the first space: "HTTP/1.1 302 Found" gives 302; a line
        // with no space gives 0.
        t.replyStatus = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        std::string name = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        if (isRedirect(t.replyStatus) && curl_strequal(name.c_str(), "Location")) {
            // Checked before libcurl follows it: a refused redirect sends nothing.
            char* current = nullptr;
            // The address of the reply now arriving, so a chain of redirects is judged hop by hop;
            // the request's URL stands in when libcurl has none.
            curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
            std::string from = current ? current : t.request.url;
            std::string to = resolveLocation(from, value);
            if (!RedirectPolicy::allows(t.request.method, from, to)) {
                t.stoppedBecause = {HttpErrorKind::redirectRefused,
                                    "The server redirected the request to " + Url::forLog(to) +
                                        ", which it may not follow."};
                return 0;
            }
        }
        // Every other field is kept as well, and the clear on each status line leaves only the
        // last reply's fields.
        response.headers.emplace_back(std::move(name), std::move(value));
    }
    return size * count;
}

} // namespace

// libcurl is loaded and set up on the worker thread: the thread that sends
// the first request (at launch, the main thread) does not wait for the
// library and its dependencies to be mapped.
struct HttpClient::Impl {
    CURLM* multi = nullptr;  // set by the worker before `started`
    CURLSH* share = nullptr;
    // One lock per kind of data libcurl shares, indexed by `curl_lock_data`.
    std::mutex shareLocks[CURL_LOCK_DATA_LAST];
    UrlCache cache;
    std::atomic<uint64_t> nextId{1};

    std::mutex mutex;  // guards the four below
    std::condition_variable startedChanged;
    std::vector<std::unique_ptr<Transfer>> toAdd;
    std::vector<uint64_t> toCancel;
    bool started = false;
    bool stopping = false;
    // Requests wait while held, until the deadline.
    bool held = false;
    std::chrono::steady_clock::time_point heldUntil;

    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active;  // worker thread only
    std::thread worker;

    // The share is used by transfers on the worker and by clearCookies on any thread, so libcurl
    // takes these per-kind locks around each use.
    static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Impl*>(user)->shareLocks[data].lock();
    }
    static void unlockShare(CURL*, curl_lock_data data, void* user) {
        static_cast<Impl*>(user)->shareLocks[data].unlock();
    }

    // Runs once, on the worker. Only cookies are shared. Setting `started` lets enqueue, cancel
    // and release call `curl_multi_wakeup` from then on, and it wakes waitUntilStarted and
    // finishOpening.
    void start() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::lockShare);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::unlockShare);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        {
            std::lock_guard lock(mutex);
            started = true;
        }
        startedChanged.notify_all();
    }

    void waitUntilStarted() {
        std::unique_lock lock(mutex);
        startedChanged.wait(lock, [this] { return started; });
    }

    // Wakes the worker from its wait for transfers; before it has started it
    // reads the queues anyway.
    void wake(bool hasStarted) {
        if (hasStarted) curl_multi_wakeup(multi);
    }

    // `started` is read under the same lock as the push: a transfer queued earlier is picked up by
    // the worker's first loop, and one queued later wakes the poll.
    void enqueue(std::unique_ptr<Transfer> transfer) {
        bool hasStarted;
        {
            std::lock_guard lock(mutex);
            toAdd.push_back(std::move(transfer));
            hasStarted = started;
        }
        wake(hasStarted);
    }

    void cancel(uint64_t id) {
        bool hasStarted;
        {
            std::lock_guard lock(mutex);
            toCancel.push_back(id);
            hasStarted = started;
        }
        wake(hasStarted);
    }

    // The notify ends waitWhileHeld and finishOpening waits. The join waits for run to return; the
    // destructor relies on this before it touches `active` and `toAdd` alone.
    void stop() {
        bool hasStarted;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            hasStarted = started;
        }
        startedChanged.notify_all();
        wake(hasStarted);
        worker.join();
    }

    // The limit is clamped to 0–60 seconds, and a non-finite one counts as 0: hold(90) holds 60 s,
    // and hold(NaN) ends at once. A later call replaces the deadline.
    void hold(double limit) {
        std::lock_guard lock(mutex);
        held = true;
        heldUntil = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(std::isfinite(limit) ? std::clamp(limit, 0.0, 60.0) : 0.0));
    }

    // Does nothing when nothing is held. The notify lets a worker still in waitWhileHeld go on to
    // load libcurl.
    void release() {
        bool hasStarted;
        {
            std::lock_guard lock(mutex);
            if (!held) return;
            held = false;
            hasStarted = started;
        }
        startedChanged.notify_all();
        wake(hasStarted);
    }

    // Whether requests are held now (caller holds `mutex`); a hold past its
    // deadline ends here.
    bool stillHeld() {
        if (held && std::chrono::steady_clock::now() >= heldUntil) held = false;
        return held;
    }

    // Before the library is loaded: waits out a hold, or the stop.
    void waitWhileHeld() {
        // `wait_until` wakes at the deadline or on a notify from release or stop; stillHeld then
        // clears an expired hold.
        std::unique_lock lock(mutex);
        while (!stopping && stillHeld()) startedChanged.wait_until(lock, heldUntil);
    }

    // Ends a request that never reached the network.
    static void fail(Transfer& t, std::string description) {
        HttpResponse response;
        response.url = t.request.url;
        response.error = {HttpErrorKind::other, std::move(description)};
        log::warning(std::string("HTTP ") + methodName(t.request.method) + " " + Url::forLog(t.request.url) + ": " +
                     response.error.description);
        t.task->finish(std::move(response));
    }

    // start runs even when a stop ended the wait, so `multi` and `share` are set when the
    // destructor cleans them up.
    void run() {
        waitWhileHeld();
        start();
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> adds;
            std::vector<uint64_t> cancels;
            bool holding;
            {
                std::lock_guard lock(mutex);
                // Transfers still queued or active are finished as cancelled by the destructor
                // after the join.
                if (stopping) return;
                holding = stillHeld();
                // Cancels are always taken. While holding, adds stay queued in their order.
                cancels.swap(toCancel);
                if (holding) {
                    // A held request that is cancelled never goes.
                    std::erase_if(toAdd, [&](const std::unique_ptr<Transfer>& t) {
                        return std::find(cancels.begin(), cancels.end(), t->id) != cancels.end();
                    });
                } else {
                    adds.swap(toAdd);
                }
            }
            // A request with an address that is not http or https, or whose handle cannot be made,
            // finishes at once through fail and never enters `active`.
            for (auto& transfer : adds) {
                auto url = Url::parse(transfer->request.url);
                if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
                    fail(*transfer, "The address is not a valid http or https address.");
                    continue;
                }
                if (!prepare(*transfer)) {
                    fail(*transfer, "The request could not be set up.");
                    continue;
                }
                if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
                    // complete reports an error. The Transfer is destroyed when `adds` goes out of
                    // scope, which frees its easy handle.
                    complete(*transfer, CURLE_FAILED_INIT);
                    continue;
                }
                uint64_t id = transfer->id;
                active.emplace(id, std::move(transfer));
            }
            // Cancels are handled after adds, so a request queued and cancelled in the same round
            // is added and then removed. HttpTask::cancel has already reported `cancelled`; this
            // only stops the network work and frees the handle.
            for (uint64_t id : cancels) {
                auto found = active.find(id);
                if (found == active.end()) continue;  // finished meanwhile
                curl_multi_remove_handle(multi, found->second->easy);
                active.erase(found);
            }

            int running = 0;
            // Advances every transfer as far as it can without blocking; the callbacks run inside
            // this call.
            curl_multi_perform(multi, &running);
            int left = 0;
            // For each finished transfer, the handle leaves the multi handle before its owning
            // Transfer is erased. The Transfer is found through the pointer stored with
            // CURLOPT_PRIVATE in prepare.
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                CURLcode result = message->data.result;
                Transfer* transfer = nullptr;
                curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
                curl_multi_remove_handle(multi, easy);
                if (!transfer) continue;
                uint64_t id = transfer->id;
                complete(*transfer, result);
                active.erase(id);
            }
            // The poll waits up to 1 s or until a wakeup. While holding, it waits only for the
            // time left, rounded up (250.3 ms gives 251), so the loop sees the deadline pass.
            int waitMs = 1000;
            if (holding) {
                std::lock_guard lock(mutex);
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(heldUntil - std::chrono::steady_clock::now());
                waitMs = int(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1000));
            }
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
    }

    // Fills in the address after redirects, the status and the content type. A stop recorded by a
    // callback wins over libcurl's code. Any error zeroes the status. Only GETs without error are
    // stored in the cache, whatever their status.
    void complete(Transfer& transfer, CURLcode result) {
        HttpResponse& response = transfer.response;
        char* effective = nullptr;
        if (curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            response.url = effective;
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        char* contentType = nullptr;
        if (curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType) {
            response.contentType = contentType;
            response.mimeType = mimeTypeOf(response.contentType);
        }
        response.error = transfer.stoppedBecause.isError() ? transfer.stoppedBecause
                                                            : errorFor(result, transfer.errorBuffer);
        if (response.error.isError()) {
            response.status = 0;
            log::warning(std::string("HTTP ") + methodName(transfer.request.method) + " " +
                         Url::forLog(transfer.request.url) + ": " + response.error.description);
        } else if (transfer.request.method == HttpRequest::Method::get) {
            cache.store(transfer.request.url, response, steadyNow());
        }
        transfer.task->finish(std::move(response));
    }

    // Sets up the libcurl handle; false when libcurl cannot make one.
    bool prepare(Transfer& t) {
        t.easy = curl_easy_init();
        if (!t.easy) return false;
        CURL* e = t.easy;
        const HttpRequest& r = t.request;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        // Lets run find the Transfer from the easy handle. The Transfer sits behind a unique_ptr,
        // so its address stays fixed while it moves between containers.
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        // Keeps libcurl from using signals, which the worker thread needs since signals are
        // process-wide.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, RedirectPolicy::kMaxRedirects);
        // An empty list asks for every encoding libcurl supports and has it decode bodies, so
        // onBody and maxReplyBytes count decoded bytes.
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        // A declared length over the limit fails before any byte of the body.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxReplyBytes));
        double timeout = r.timeout > 0 ? r.timeout : defaultTimeout;
        // Milliseconds, at least 1: 0.0004 s would give 0, which libcurl reads as no time-out at
        // all.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(timeout * 1000)));
        curl_easy_setopt(e, CURLOPT_SHARE, share);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // the cookie engine, over the shared store
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);

        for (const auto& [name, value] : r.headers) {
            // A name with an empty value becomes "Name;", which libcurl sends as an empty field;
            // "Name:" would remove the field instead.
            std::string field = oneLine(name) + (value.empty() ? ";" : ": " + oneLine(value));
            t.headerList = curl_slist_append(t.headerList, field.c_str());
        }
        // DELETE carries a body only when it has one.
        const bool sendsBody = r.method == HttpRequest::Method::post || r.method == HttpRequest::Method::put ||
                               (r.method == HttpRequest::Method::del && !r.body.empty());
        if (sendsBody) {
            // An empty Expect stops libcurl from waiting for "100 Continue" before sending the
            // body.
            t.headerList = curl_slist_append(t.headerList, "Expect:");
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            // libcurl reads the body in place, so `r.body`, held in the Transfer with the handle,
            // must not change while the transfer runs.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        }
        // The custom verb replaces POST on the request line, and the body set above is kept.
        if (r.method == HttpRequest::Method::put || r.method == HttpRequest::Method::del)
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, methodName(r.method));
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        return true;
    }
};

HttpClient& HttpClient::shared() {
    // Never deleted, so ~HttpClient does not run for the shared instance.
    static HttpClient* client = new HttpClient();  // lives for the whole process
    return *client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    // The worker starts at once. The raw Impl pointer stays valid because the destructor joins the
    // worker before `impl_` is destroyed.
    impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
}

// Once stop returns, only this thread touches the lists. Every active or queued request reports
// `cancelled`, and finish ignores those that already finished.
HttpClient::~HttpClient() {
    impl_->stop();
    auto stopped = [](Transfer& t) {
        HttpResponse response;
        response.url = t.request.url;
        response.error = {HttpErrorKind::cancelled, "The request was cancelled."};
        t.task->finish(std::move(response));
    };
    for (auto& [id, transfer] : impl_->active) {
        curl_multi_remove_handle(impl_->multi, transfer->easy);
        stopped(*transfer);
    }
    for (auto& transfer : impl_->toAdd) stopped(*transfer);
    impl_->active.clear();
    impl_->toAdd.clear();
    curl_multi_cleanup(impl_->multi);
    curl_share_cleanup(impl_->share);
}

std::shared_ptr<HttpTask> HttpClient::send(HttpRequest request, Completion completion) {
    Impl* impl = impl_.get();
    uint64_t id = impl->nextId++;
    // The task's cancel reaches the worker as `cancel(id)`.
    std::shared_ptr<HttpTask> task(new HttpTask(request.url, std::move(completion), [impl, id] { impl->cancel(id); }));

    // A cache hit finishes the task here, without the worker and without waiting out a hold.
    if (request.method == HttpRequest::Method::get && request.cachePolicy == HttpRequest::CachePolicy::useCache) {
        if (auto cached = impl->cache.lookup(request.url, steadyNow())) {
            task->finish(std::move(*cached));
            return task;
        }
    }

    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->task = task;
    transfer->request = std::move(request);
    impl->enqueue(std::move(transfer));
    return task;
}

std::shared_ptr<HttpTask> HttpClient::get(const std::string& url, double timeout, Completion completion) {
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    return send(std::move(request), std::move(completion));
}

std::shared_ptr<HttpTask> HttpClient::post(const std::string& url, Headers headers, std::string body, double timeout,
                                           Completion completion) {
    HttpRequest request;
    request.method = HttpRequest::Method::post;
    request.url = url;
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.timeout = timeout;
    return send(std::move(request), std::move(completion));
}

void HttpClient::clearCookies() {
    // Waits for start to create the share. A throwaway easy handle attached to the share erases
    // every cookie with "ALL".
    impl_->waitUntilStarted();
    CURL* easy = curl_easy_init();
    if (!easy) return;
    curl_easy_setopt(easy, CURLOPT_SHARE, impl_->share);
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(easy);
}

void HttpClient::clearCache() { impl_->cache.clear(); }

void HttpClient::holdRequests(double limit) { impl_->hold(limit); }

void HttpClient::releaseRequests() { impl_->release(); }

void HttpClient::finishOpening() {
    Impl* impl = impl_.get();
    std::unique_lock lock(impl->mutex);
    // Returns once start has run, a stop has begun, or requests are held; until then it sleeps,
    // woken by start, stop or release.
    impl->startedChanged.wait(lock, [impl] { return impl->started || impl->stopping || impl->stillHeld(); });
}

} // namespace vk
