#pragma once

// A delegate that writes what a web view reports into a list, a small site
// on a loopback port that sets a cookie and shows the cookies it gets, and
// one that serves style sheets, large and small.

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/WebView.h"
#include "support/CostlyPages.h"
#include "platform/web/WebViewDelegate.h"

namespace vk::test {

class WebEvents : public WebViewDelegate {
public:
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView& web) override { events.push_back("finish:" + web.pageTitle()); }
    void webViewDidFailLoad(WebView&, const HttpError& error) override {
        events.push_back(error.kind == HttpErrorKind::cannotConnect ? "fail:cannotConnect" : "fail");
    }
    // Whether the last event ends a load.
    bool settled() const {
        return !events.empty() && events.back() != "start";
    }
    std::vector<std::string> events;
};

// A small site of its own on a loopback port: a subclass sets its routes,
// then serve() starts it; it stops when the site goes. No connection
// outlives its reply.
class LoopbackSite {
public:
    ~LoopbackSite() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackSite() = default;
    LoopbackSite(const LoopbackSite&) = delete;
    LoopbackSite& operator=(const LoopbackSite&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

protected:
    void serve() {
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    httplib::Server server_;

private:
    std::thread thread_;
    int port_ = 0;
};

class CookieSite : public LoopbackSite {
public:
    CookieSite() {
        server_.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=s3cret; Path=/");
            res.set_content("<title>in</title>", "text/html");
        });
        server_.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
            const std::string cookie = req.get_header_value("Cookie");
            res.set_content("<title>" + (cookie.empty() ? std::string("nobody") : cookie) + "</title>", "text/html");
        });
        serve();
    }
};

// A site that serves one style sheet of 8 MB at any address below /big/,
// without copying it for each request, and small ones by name.
class StyleSheetSite : public LoopbackSite {
public:
    StyleSheetSite() {
        static const std::string big = bigStyleSheet((8u << 20) - 4096);
        server_.Get(R"(/big/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(big.size(), "text/css", [](size_t offset, size_t length, httplib::DataSink& sink) {
                return sink.write(big.data() + offset, length);
            });
        });
        server_.Get(R"(/sheet/(\d+)/(\w+)\.css)", [](const httplib::Request& req, httplib::Response& res) {
            // A rule that colours #probe, padded to the size asked for.
            std::string css = "#probe { background: #" + req.matches[2].str() + "; }\n";
            css += bigStyleSheet(std::stoul(req.matches[1].str()));
            res.set_content(css, "text/css");
        });
        serve();
    }
};

} // namespace vk::test
