#pragma once

// Test servers on the loopback interface: an HTTP server and raw TCP
// servers that answer with scripted bytes and then hang up.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

namespace vk::test {

// cpp-httplib on 127.0.0.1 with an ephemeral port. Register handlers on
// `http` before start(). Handlers that wait should call waitForRelease().
class LoopbackServer {
public:
    ~LoopbackServer() { stop(); }

    // `host` may be any loopback address (127.0.0.2 is "another host").
    void start(const std::string& host = "127.0.0.1") {
        host_ = host;
        // One request per connection: a kept-alive connection would hold a
        // server thread, and stop(), for seconds.
        http.set_keep_alive_max_count(1);
        port_ = http.bind_to_any_port(host);
        thread_ = std::thread([this] { http.listen_after_bind(); });
        // stop() only works on a running server: wait until it runs.
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        release();
        if (thread_.joinable()) {
            http.stop();
            thread_.join();
        }
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://" + host_ + ":" + std::to_string(port_) + path; }

    // Blocks a handler until release() (or 10 s, so a failing test ends).
    void waitForRelease() {
        std::unique_lock lock(mutex_);
        released_cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
    }

    httplib::Server http;

private:
    std::string host_ = "127.0.0.1";
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
};

// A raw TCP server on 127.0.0.1: for each connection (or only the first)
// it reads the request head and hands the socket to `reply`, which writes
// what it likes; the connection closes when `reply` returns.
class StreamServer {
public:
    using Reply = std::function<void(int fd)>;
    enum class Connections { every, first };

    explicit StreamServer(Reply reply, Connections connections = Connections::every)
        : reply_(std::move(reply)), connections_(connections) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        listen(fd_, 4);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~StreamServer() {
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    StreamServer(const StreamServer&) = delete;
    StreamServer& operator=(const StreamServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void serve() {
        do {
            int client = accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                head.append(buffer, size_t(n));
            }
            reply_(client);
            close(client);
        } while (connections_ == Connections::every);
    }

    Reply reply_;
    Connections connections_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Accepts one connection, reads the request head, writes `reply` (maybe
// nothing) and closes the connection.
class HangUpServer : public StreamServer {
public:
    explicit HangUpServer(std::string reply)
        : StreamServer(
              [reply = std::move(reply)](int fd) {
                  if (!reply.empty()) (void)!send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
              },
              Connections::first) {}
};

} // namespace vk::test
