#include "platform/web/WebPageLoader.h"

#include <gumbo.h>
#include <litehtml/url.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpTask.h"
#include "platform/net/Url.h"

namespace vk {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The charset parameter of a Content-Type, lower case ("" when none).
std::string charsetOf(const std::string& contentType) {
    const std::string text = lower(contentType);
    const auto at = text.find("charset=");
    if (at == std::string::npos) return {};
    std::string value = text.substr(at + 8);
    value = value.substr(0, value.find(';'));
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
    return value;
}

// Text in `charset` as UTF-8; the bytes as they are when ICU does not know
// the charset or they do not convert.
std::string toUtf8(const std::string& bytes, const std::string& charset) {
    if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii" || bytes.empty())
        return bytes;
    UErrorCode status = U_ZERO_ERROR;
    std::string out(bytes.size() * 3 + 4, '\0');
    const int32_t n = ucnv_convert("UTF-8", charset.c_str(), out.data(), int32_t(out.size()), bytes.data(),
                                   int32_t(bytes.size()), &status);
    if (U_FAILURE(status) || n < 0) {
        log::warning("web page: text in charset " + charset + " could not be converted");
        return bytes;
    }
    out.resize(size_t(n));
    return out;
}

std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

void collectLinks(const GumboNode* node, std::string& base, bool& baseSeen, std::vector<std::string>& hrefs) {
    if (node->type != GUMBO_NODE_ELEMENT) return;
    const GumboElement& el = node->v.element;
    if (el.tag == GUMBO_TAG_BASE && !baseSeen) {
        if (const GumboAttribute* href = gumbo_get_attribute(&el.attributes, "href")) {
            base = href->value;
            baseSeen = true;
        }
    } else if (el.tag == GUMBO_TAG_LINK) {
        const GumboAttribute* rel = gumbo_get_attribute(&el.attributes, "rel");
        const GumboAttribute* href = gumbo_get_attribute(&el.attributes, "href");
        if (rel && href && href->value[0] && lower(rel->value) == "stylesheet") hrefs.emplace_back(href->value);
    }
    for (unsigned i = 0; i < el.children.length; ++i)
        collectLinks(static_cast<const GumboNode*>(el.children.data[i]), base, baseSeen, hrefs);
}

} // namespace

WebPageLoader::WebPageLoader(Private, Completion completion, double timeout)
    : completion_(std::move(completion)), timeout_(timeout) {}

std::shared_ptr<WebPageLoader> WebPageLoader::load(HttpRequest request, Completion completion) {
    auto loader = std::make_shared<WebPageLoader>(Private{}, std::move(completion), request.timeout);
    std::weak_ptr<WebPageLoader> weak = loader;
    auto task = HttpClient::shared().send(std::move(request), [weak](const HttpResponse& response) {
        if (auto self = weak.lock()) self->documentArrived(response);
    });
    std::lock_guard lock(loader->mutex_);
    if (!loader->cancelled_) loader->tasks_.push_back(std::move(task));
    return loader;
}

std::shared_ptr<WebPageLoader> WebPageLoader::loadHtml(std::string html, std::string baseUrl,
                                                       Completion completion) {
    auto loader = std::make_shared<WebPageLoader>(Private{}, std::move(completion), 60);
    loader->page_.url = std::move(baseUrl);
    loader->page_.html = std::move(html);
    // Parsing for the links happens off the main thread, like a reply's.
    Queue::global().async([loader] { loader->fetchStyleSheets(); });
    return loader;
}

void WebPageLoader::cancel() {
    std::vector<std::shared_ptr<HttpTask>> tasks;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        completion_ = nullptr;
        tasks.swap(tasks_);
    }
    for (auto& t : tasks) t->cancel();
}

void WebPageLoader::documentArrived(const HttpResponse& response) {
    if (response.error.isError()) {
        finish(response.error);
        return;
    }
    const std::string& mime = response.mimeType;
    const bool html = mime.empty() || mime == "text/html" || mime == "application/xhtml+xml";
    if (!html && mime != "text/plain") {
        finish({HttpErrorKind::other, "the reply is not a page (" + mime + ")"});
        return;
    }
    std::string text = toUtf8(response.body, charsetOf(response.contentType));
    {
        std::lock_guard lock(mutex_);
        page_.url = response.url;
        page_.status = response.status;
        page_.html = html ? std::move(text) : "<pre>" + escapeHtml(text) + "</pre>";
    }
    fetchStyleSheets();
}

void WebPageLoader::fetchStyleSheets() {
    std::vector<std::string> sheets;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        sheets = linkedStyleSheets(page_.html, page_.url);
        sheets.erase(std::remove(sheets.begin(), sheets.end(), std::string()), sheets.end());
        std::sort(sheets.begin(), sheets.end());
        sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
        if (sheets.size() > kMaxStyleSheets) sheets.resize(kMaxStyleSheets);
        pendingSheets_ = sheets.size();
    }
    if (sheets.empty()) {
        finish({});
        return;
    }
    std::weak_ptr<WebPageLoader> weak = weak_from_this();
    for (const auto& url : sheets) {
        HttpRequest request;
        request.url = url;
        request.timeout = timeout_;
        auto task = HttpClient::shared().send(std::move(request), [weak, url](const HttpResponse& response) {
            if (auto self = weak.lock()) self->styleSheetArrived(url, response);
        });
        std::lock_guard lock(mutex_);
        if (cancelled_) {
            task->cancel();
            return;
        }
        tasks_.push_back(std::move(task));
    }
}

void WebPageLoader::styleSheetArrived(const std::string& url, const HttpResponse& response) {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        if (response.hasSuccessStatus())
            page_.styleSheets[url] = toUtf8(response.body, charsetOf(response.contentType));
        else
            log::warning("web page: style sheet " + addressForLog(url) + " did not load");
        last = --pendingSheets_ == 0;
    }
    if (last) finish({});
}

void WebPageLoader::finish(HttpError error) {
    std::weak_ptr<WebPageLoader> weak = weak_from_this();
    // Delivered on the main queue; a cancel() in between wins.
    Queue::main().async([weak, error = std::move(error)] {
        auto self = weak.lock();
        if (!self) return;
        Completion completion;
        WebPage page;
        {
            std::lock_guard lock(self->mutex_);
            completion.swap(self->completion_);
            self->tasks_.clear();
            page = self->page_;
        }
        if (completion) completion(page, error);
    });
}

std::string WebPageLoader::addressForLog(const std::string& url) { return Url::forLog(url); }

std::string WebPageLoader::resolve(const std::string& base, const std::string& reference) {
    litehtml::url ref(reference);
    if (ref.has_scheme()) return ref.string();
    if (base.empty()) return {};
    litehtml::url resolved = litehtml::resolve(litehtml::url(base), ref);
    return resolved.has_scheme() ? resolved.string() : std::string();
}

std::vector<std::string> WebPageLoader::linkedStyleSheets(const std::string& html, const std::string& baseUrl) {
    std::vector<std::string> out;
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    if (!output) return out;
    std::string base = baseUrl;
    bool baseSeen = false;
    std::vector<std::string> hrefs;
    collectLinks(output->root, base, baseSeen, hrefs);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    if (baseSeen) base = resolve(baseUrl, base);
    for (const auto& href : hrefs) out.push_back(resolve(base, href));
    return out;
}

} // namespace vk
