#include "support/ServiceDouble.h"

#include <chrono>
#include <httplib.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>

namespace vk::test {

namespace {

// As the web servers in front of a real service do, the double packs only
// replies large enough to gain from it. Packing a reply of a few hundred
// bytes costs the server more time (milliseconds at the server library's
// strongest setting) than the bytes it saves take on any network.
constexpr size_t kSmallestPackedReply = 1024;

void setBody(httplib::Response& res, std::string body, const std::string& mimeType) {
    if (body.empty() || body.size() >= kSmallestPackedReply) {
        res.set_content(std::move(body), mimeType);
        return;
    }
    // A reply given with its length is sent as it is, whatever encodings
    // the request accepts.
    auto bytes = std::make_shared<const std::string>(std::move(body));
    res.set_content_provider(bytes->size(), mimeType,
                             [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(bytes->data() + offset, length);
                             });
}

// Each connection on a thread of its own, so a client that stalls holds up
// nobody else (a pool's few threads would all wait on stalled clients).
// Past kMaxConnections the next connection waits for one to end.
class ConnectionThreads : public httplib::TaskQueue {
public:
    static constexpr size_t kMaxConnections = 1000;

    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->running < kMaxConnections; });
        ++state_->running;
        lock.unlock();
        std::thread([state = state_, fn = std::move(fn)]() mutable {
            fn();
            fn = nullptr;  // what the connection held goes before it counts as ended
            std::lock_guard lock(state->mutex);
            --state->running;
            state->changed.notify_all();
        }).detach();
    }
    // Waits for every connection to end.
    void shutdown() override {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->running == 0; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        size_t running = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The value of a Content-Length header, or nothing when it is not digits.
std::optional<unsigned long long> contentLength(const httplib::Request& req) {
    const std::string text = req.get_header_value("Content-Length");
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoull(text);
}

} // namespace

bool RecordedRequest::has(const std::string& key) const {
    for (const auto& [k, v] : form)
        if (k == key) return true;
    return false;
}

std::string RecordedRequest::value(const std::string& key) const {
    for (const auto& [k, v] : form)
        if (k == key) return v;
    return {};
}

std::map<std::string, std::string> RecordedRequest::formMap() const {
    return {form.begin(), form.end()};
}

std::string ServiceDouble::decode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ServiceDouble::decodeForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> form;
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        size_t eq = pair.find('=');
        if (!pair.empty()) {
            if (eq == std::string::npos) form.emplace_back(decode(pair), "");
            else form.emplace_back(decode(pair.substr(0, eq)), decode(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return form;
}

namespace {
// Names, in a reply, the gate that held it.
constexpr const char* kGateHeader = "X-Held-By";
} // namespace

ServiceDouble::ServiceDouble(int port) : server_(std::make_unique<httplib::Server>()) {
    // A kept-alive connection holds a server thread, and stop() waits for it.
    server_->set_keep_alive_max_count(1);
    // A client that connects and sends nothing, or stops in the middle of
    // its request, is let go after a few seconds of silence; meanwhile it
    // holds only its own thread.
    server_->new_task_queue = [] { return new ConnectionThreads; };
    server_->set_keep_alive_timeout(kIdleSeconds);
    server_->set_read_timeout(kIdleSeconds, 0);
    server_->set_write_timeout(kIdleSeconds, 0);
    // A body beyond the limit is refused from its announced length, before
    // any of it is read; one without a length (chunked, or read up to the
    // connection's end) is refused too, as its size shows only once read.
    server_->set_payload_max_length(kMaxRequestBody);
    server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const auto length = contentLength(req);
        if (req.has_header("Content-Length") && !length) {
            res.status = 400;
        } else if (length && *length > kMaxRequestBody) {
            res.status = 413;
        } else if (!length && (req.has_header("Transfer-Encoding") || req.method == "POST" || req.method == "PUT" ||
                               req.method == "PATCH")) {
            res.status = 411;
        } else {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
    // A port taken by another server stays taken (no shared port).
    server_->set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening_ = sock;
    });
    auto answer = [this](const RecordedRequest& request, httplib::Response& res) {
        ScriptedReply r = replyFor(request);
        if (!r.heldBy.empty()) {
            passGate(r.heldBy);
            res.set_header(kGateHeader, r.heldBy);  // counted once written
        }
        res.status = r.status;
        if (r.dropConnection) {
            res.set_content_provider(
                1000, r.mimeType, [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        setBody(res, r.body, r.mimeType);
    };

    auto command = [this, answer](std::string method) {
        return [this, answer, method](const httplib::Request& req, httplib::Response& res) {
            RecordedRequest r;
            r.method = method;
            r.path = req.path;
            if (auto mark = req.target.find('?'); mark != std::string::npos) r.query = req.target.substr(mark + 1);
            r.command = req.matches[1];
            for (const auto& [k, v] : req.headers) r.headers[k] = v;
            r.body = req.body;
            r.form = decodeForm(req.body);
            for (const auto& [name, part] : req.files)
                r.parts.push_back({part.name, part.filename, part.content_type, part.content});
            record(r);
            answer(r, res);
        };
    };
    // Called once a reply has been written.
    server_->set_logger([this](const httplib::Request&, const httplib::Response& res) {
        if (!res.has_header(kGateHeader)) return;
        {
            std::lock_guard lock(mutex_);
            ++answered_[res.get_header_value(kGateHeader)];
        }
        gates_.notify_all();
    });
    const std::string commandPath = R"(/Api/([A-Za-z0-9_]+)\.aspx)";
    server_->Post(commandPath, command("POST"));
    server_->Put(commandPath, command("PUT"));
    server_->Delete(commandPath, command("DELETE"));

    server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = "GET";
        r.path = req.path;
        for (const auto& [k, v] : req.headers) r.headers[k] = v;
        for (const auto& [k, v] : req.params) r.form.emplace_back(k, v);
        record(std::move(r));
        if (auto served = servedAt(req.path)) {
            res.status = served->status;
            setBody(res, served->body, served->mimeType);
        } else {
            res.status = 404;
            setBody(res, "<html><head><title>404</title></head><body>Not found</body></html>", "text/html");
        }
    });

    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the service double cannot bind a loopback port");
    } else {
        if (port < 0 || port > 65535 || !server_->bind_to_port("127.0.0.1", port))
            throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) +
                                     " (is another service using the port?)");
        port_ = port;
    }
    // The server library listens with a queue of five connections: a burst
    // of clients beyond it would wait a second and more to be let in.
    ::listen(listening_, SOMAXCONN);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServiceDouble::~ServiceDouble() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    gates_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void ServiceDouble::passGate(const std::string& gate) {
    std::unique_lock lock(mutex_);
    ++waiting_[gate];
    gates_.notify_all();
    gates_.wait(lock, [&] { return closing_ || opened_.count(gate) > 0; });
    --waiting_[gate];
}

void ServiceDouble::release(const std::string& gate) {
    {
        std::lock_guard lock(mutex_);
        opened_.insert(gate);
    }
    gates_.notify_all();
}

size_t ServiceDouble::heldAt(const std::string& gate) const {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(gate);
    return it == waiting_.end() ? 0 : it->second;
}

bool ServiceDouble::waitUntilHeld(const std::string& gate, size_t count, double limit) const {
    std::unique_lock lock(mutex_);
    return gates_.wait_for(lock, std::chrono::duration<double>(limit), [&] {
        auto it = waiting_.find(gate);
        return it != waiting_.end() && it->second >= count;
    });
}

bool ServiceDouble::waitUntilAnswered(const std::string& gate, size_t count, double limit) const {
    std::unique_lock lock(mutex_);
    return gates_.wait_for(lock, std::chrono::duration<double>(limit), [&] {
        auto it = answered_.find(gate);
        return it != answered_.end() && it->second >= count;
    });
}

void ServiceDouble::reply(const std::string& command, ScriptedReply reply) {
    handle(command, [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void ServiceDouble::handle(const std::string& command, Handler handler) {
    std::lock_guard lock(mutex_);
    standing_[command] = std::move(handler);
}

void ServiceDouble::handleOthers(Handler handler) {
    std::lock_guard lock(mutex_);
    others_ = std::move(handler);
}

void ServiceDouble::setRecording(bool recording) {
    std::lock_guard lock(mutex_);
    recording_ = recording;
}

void ServiceDouble::replyOnce(const std::string& command, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    once_[command].push_back(std::move(reply));
}

ScriptedReply ServiceDouble::replyFor(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        if (auto queued = once_.find(request.command); queued != once_.end() && !queued->second.empty()) {
            ScriptedReply r = std::move(queued->second.front());
            queued->second.pop_front();
            return r;
        }
        auto it = standing_.find(request.command);
        handler = it != standing_.end() ? it->second : others_;
    }
    // Outside the lock: a handler may take its time, and other requests go on.
    if (handler) return handler(request);
    return ScriptedReply::json({{"result", 0}, {"tip", "no reply scripted for " + request.command}});
}

void ServiceDouble::page(const std::string& path, const std::string& html) {
    file(path, html, "text/html; charset=utf-8");
}

void ServiceDouble::file(const std::string& path, const std::string& bytes, const std::string& mimeType, int status) {
    std::lock_guard lock(mutex_);
    files_[path] = std::make_shared<Served>(Served{bytes, mimeType, status});
}

std::shared_ptr<ServiceDouble::Served> ServiceDouble::servedAt(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : it->second;
}

void ServiceDouble::record(RecordedRequest request) {
    std::lock_guard lock(mutex_);
    if (recording_) requests_.push_back(std::move(request));
}

std::vector<RecordedRequest> ServiceDouble::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> ServiceDouble::requestsFor(const std::string& command) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.command == command) out.push_back(r);
    return out;
}

std::vector<std::string> ServiceDouble::commands() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& r : requests_)
        if (!r.command.empty()) out.push_back(r.command);
    return out;
}

void ServiceDouble::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

} // namespace vk::test
