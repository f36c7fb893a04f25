/*
 * Takes a page either from an HTTP reply (load) or as given HTML (loadHtml), brings its text to
 * UTF-8, bounds it with WebPageBounds, parses it with gumbo to find its base address and style
 * sheet links, fetches each sheet with a cap on its reply size, and delivers the page on the main
 * queue. Control runs documentArrived, then fetchStyleSheets, then styleSheetArrived once per
 * sheet, then finishWithStyleSheets, then finish. page_, tasks_, cancelled_, completion_ and
 * pendingSheets_ are shared between these calls and the network callbacks, and are read and
 * written only under mutex_. cancel() clears completion_, so a finish already queued delivers
 * nothing.
 */
#include "platform/web/WebPageLoader.h"

#include <gumbo.h>
#include <litehtml/url.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_set>

#include "platform/core/AsciiText.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpTask.h"
#include "platform/net/Url.h"
#include "platform/web/WebPageBounds.h"

namespace vk {

namespace {

// The charset parameter of a Content-Type, lower case ("" when none).
std::string charsetOf(const std::string& contentType) {
    const std::string text = asciiLower(contentType);
    const auto at = text.find("charset=");
    if (at == std::string::npos) return {};
    // 8 is the length of "charset="; e.g. "text/html; Charset=\"ISO-8859-1\"" becomes
    // "\"iso-8859-1\"" here and "iso-8859-1" once quotes and spaces, anywhere in the value, are
    // removed.
    std::string value = text.substr(at + 8);
    value = value.substr(0, value.find(';'));
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
    return value;
}

// Text in `charset` as UTF-8; the bytes as they are when ICU does not know
// the charset or they do not convert.
std::string pageTextAsUtf8(const std::string& bytes, const std::string& charset) {
    if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii" || bytes.empty())
        return bytes;
    UErrorCode status = U_ZERO_ERROR;
    // Room for three output bytes per input byte plus a few; if the converted text would not fit,
    // ICU reports a failure and the bytes come back unconverted.
    std::string out(bytes.size() * 3 + 4, '\0');
    const int32_t n = ucnv_convert("UTF-8", charset.c_str(), out.data(), int32_t(out.size()), bytes.data(),
                                   int32_t(bytes.size()), &status);
    if (U_FAILURE(status) || n < 0) {
        log::warning("web page: text in charset " + charset + " could not be converted");
        return bytes;
    }
    // n is the converted length; this drops the unused tail of the buffer.
    out.resize(size_t(n));
    return out;
}

// Only &, < and > are escaped: the text goes between <pre> tags, never into an attribute, so
// quotes need no escaping.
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

// The first `maxBytes` of the text or fewer, ending between characters.
std::string cutBetweenCharacters(std::string text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a character
    text.resize(end);
    text.shrink_to_fit();
    return text;
}

// gumbo's allocations for one parse, all freed at once without walking the
// tree (gumbo frees a tree recursively, one stack frame per level).
class ParseArena {
public:
    ParseArena() {
        options_ = kGumboDefaultOptions;
        // Captureless lambdas convert to gumbo's allocator function pointers; the arena reaches
        // them through userdata. Every block is recorded in live_ until gumbo frees it.
        options_.allocator = [](void* self, size_t size) -> void* {
            void* block = std::malloc(size);
            if (block) static_cast<ParseArena*>(self)->live_.insert(block);
            return block;
        };
        options_.deallocator = [](void* self, void* block) {
            if (!block) return;
            static_cast<ParseArena*>(self)->live_.erase(block);
            std::free(block);
        };
        // userdata points at this object, which is why copying is deleted: a copy would record its
        // blocks in the original's set.
        options_.userdata = this;
    }
    ~ParseArena() {
        // Frees whatever gumbo still holds, the whole parse tree included, without recursion.
        for (void* block : live_) std::free(block);
    }
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    // The returned output lives only as long as this arena.
    GumboOutput* parse(const std::string& html) { return gumbo_parse_with_options(&options_, html.data(), html.size()); }

private:
    GumboOptions options_;
    std::unordered_set<void*> live_;
};

// The base address and style sheet links of a parsed document, and the
// depth of its deepest element; an explicit stack, as a page may nest deep.
struct DocumentScan {
    std::string base;
    bool baseSeen = false;
    std::vector<std::string> hrefs;
    size_t depth = 0;
};

// The root counts as depth 1 and only element nodes count toward depth. The first <base> with an
// href wins; a <link> counts only if its rel is exactly "stylesheet" in any case, so "alternate
// stylesheet" does not, and its href is not empty.
DocumentScan scanDocument(const GumboNode* root) {
    DocumentScan scan;
    std::vector<std::pair<const GumboNode*, size_t>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT) continue;
        scan.depth = std::max(scan.depth, depth);
        const GumboElement& el = node->v.element;
        if (el.tag == GUMBO_TAG_BASE && !scan.baseSeen) {
            if (const GumboAttribute* href = gumbo_get_attribute(&el.attributes, "href")) {
                scan.base = href->value;
                scan.baseSeen = true;
            }
        } else if (el.tag == GUMBO_TAG_LINK) {
            const GumboAttribute* rel = gumbo_get_attribute(&el.attributes, "rel");
            const GumboAttribute* href = gumbo_get_attribute(&el.attributes, "href");
            if (rel && href && href->value[0] && asciiLower(rel->value) == "stylesheet") scan.hrefs.emplace_back(href->value);
        }
        // Children in reverse, so that they come off the stack in document order.
        for (unsigned i = el.children.length; i-- > 0;)
            pending.emplace_back(static_cast<const GumboNode*>(el.children.data[i]), depth + 1);
    }
    return scan;
}

} // namespace

WebPageLoader::WebPageLoader(Private, Completion completion, double timeout)
    : completion_(std::move(completion)), timeout_(timeout) {}

std::shared_ptr<WebPageLoader> WebPageLoader::load(HttpRequest request, Completion completion) {
    auto loader = std::make_shared<WebPageLoader>(Private{}, std::move(completion), request.timeout);
    // The request's callback holds only a weak pointer, so an unanswered request does not keep the
    // loader alive; the caller's pointer owns it.
    std::weak_ptr<WebPageLoader> weak = loader;
    auto task = HttpClient::shared().send(std::move(request), [weak](const HttpResponse& response) {
        if (auto self = weak.lock()) self->documentArrived(response);
    });
    // The reply may already be handled on another thread and be adding sheet tasks, so tasks_ is
    // touched only under the lock.
    std::lock_guard lock(loader->mutex_);
    if (!loader->cancelled_) loader->tasks_.push_back(std::move(task));
    return loader;
}

std::shared_ptr<WebPageLoader> WebPageLoader::loadHtml(std::string html, std::string baseUrl,
                                                       Completion completion) {
    // 60 becomes timeout_, the timeout given to each style sheet request. The queued block holds
    // the loader strongly, so it runs even if the caller drops its pointer first.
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
        // The tasks are cancelled after the lock is released, so no task is cancelled while mutex_
        // is held.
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
    // A reply with no MIME type is taken as HTML; plain text is shown escaped inside <pre>;
    // anything else ends the load with an error.
    const bool html = mime.empty() || mime == "text/html" || mime == "application/xhtml+xml";
    if (!html && mime != "text/plain") {
        finish({HttpErrorKind::other, "the reply is not a page (" + mime + ")"});
        return;
    }
    std::string text = pageTextAsUtf8(response.body, charsetOf(response.contentType));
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
    bool tooDeep = false;
    size_t left = 0;  // the bytes the page leaves its style sheets
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        // Bounded first: the tags it leaves out do not count against the
        // page's bytes.
        WebPageBounds::Bounded bounded = WebPageBounds::bound(page_.html);
        WebPageBounds::Options plain;
        plain.withoutStyles = true;
        page_.unstyledHtml = cutBetweenCharacters(WebPageBounds::bound(page_.html, plain).html, kMaxPageBytes);
        page_.html = boundLength(std::move(bounded.html), kMaxPageBytes);
        elements_ = bounded.elements;
        styleRules_ = bounded.styleRules;
        // Links are looked for in the bounded page, so sheets linked only from dropped tags are
        // not fetched.
        Scan found = scan(page_.html, page_.url);
        if (found.depth > kMaxParsedNesting) {
            // A page that still nests deeper than the web view lays out safely.
            tooDeep = true;
        }
        // Each sheet once, in the page's order.
        for (auto& url : found.styleSheets) {
            // Empty addresses, which resolve() returns for what it cannot resolve, are skipped,
            // and repeats are dropped before the count limit applies.
            if (!url.empty() && std::find(sheets.begin(), sheets.end(), url) == sheets.end()) sheets.push_back(std::move(url));
        }
        if (sheets.size() > kMaxStyleSheets) sheets.resize(kMaxStyleSheets);
        sheetOrder_ = sheets;
        pendingSheets_ = sheets.size();
        // The page was already cut to kMaxPageBytes, so left is what remains of that budget; the
        // min keeps the subtraction from wrapping.
        left = kMaxPageBytes - std::min(kMaxPageBytes, page_.html.size());
    }
    if (tooDeep) {
        finish({HttpErrorKind::other, "the page nests its elements too deeply"});
        return;
    }
    if (sheets.empty()) {
        finishWithStyleSheets();
        return;
    }
    // The sheets share the page's bytes: none may be longer than what the
    // page left.
    std::weak_ptr<WebPageLoader> weak = weak_from_this();
    for (const auto& url : sheets) {
        HttpRequest request;
        request.url = url;
        request.timeout = timeout_;
        // Every sheet gets the whole remainder as its cap, and never 0; the shared budget is
        // enforced later, in page order, by finishWithStyleSheets.
        request.maxReplyBytes = std::max<size_t>(left, 1);
        auto task = HttpClient::shared().send(std::move(request), [weak, url](const HttpResponse& response) {
            if (auto self = weak.lock()) self->styleSheetArrived(url, response);
        });
        std::lock_guard lock(mutex_);
        // A cancel() during the loop cancels the task just sent and sends no more.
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
        // A sheet that fails still counts down pendingSheets_, so the page completes with the
        // sheets that did load.
        if (response.hasSuccessStatus() && !response.error.isError())
            page_.styleSheets[url] = pageTextAsUtf8(response.body, charsetOf(response.contentType));
        else
            log::warning("web page: style sheet " + addressForLog(url) + " did not load");
        last = --pendingSheets_ == 0;
    }
    // Called after the lock is released, as finishWithStyleSheets takes mutex_ itself.
    if (last) finishWithStyleSheets();
}

void WebPageLoader::finishWithStyleSheets() {
    {
        std::lock_guard lock(mutex_);
        // In the page's order, each while the page's bytes last.
        size_t left = kMaxPageBytes - std::min(kMaxPageBytes, page_.html.size());
        size_t rules = styleRules_;
        // A sheet too long for what is left is dropped, but later, shorter ones may still fit.
        // E.g. left 100 and sheets of 80, 50 and 15 bytes: 80 is kept (20 left), 50 dropped, 15
        // kept (5 left).
        for (const auto& url : sheetOrder_) {
            auto sheet = page_.styleSheets.find(url);
            if (sheet == page_.styleSheets.end()) continue;
            if (sheet->second.size() > left) {
                log::warning("web page: style sheet " + addressForLog(url) + " left out: the page's bytes are spent");
                page_.styleSheets.erase(sheet);
                continue;
            }
            left -= sheet->second.size();
            rules += WebPageBounds::styleRulesOf(sheet->second);
        }
        // Every element is matched against every rule.
        if (double(rules) * double(elements_) > WebPageBounds::kMaxStyleMatches) {
            log::info("web page: laid out without its own styles: too many rules for its elements");
            page_.html = page_.unstyledHtml;
            page_.styleSheets.clear();
        }
    }
    finish({});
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
            // Swapping the completion out means it runs at most once: a later finish, or one after
            // cancel(), finds it empty.
            completion.swap(self->completion_);
            self->tasks_.clear();
            page = self->page_;
        }
        // Called outside the lock, with a copy of the page taken under it.
        if (completion) completion(page, error);
    });
}

std::string WebPageLoader::addressForLog(const std::string& url) { return Url::forLog(url); }

std::string WebPageLoader::resolve(const std::string& base, const std::string& reference) {
    litehtml::url ref(reference);
    // An absolute reference stands on its own; a relative one with no base, or one that resolves
    // to an address without a scheme, gives "".
    if (ref.has_scheme()) return ref.string();
    if (base.empty()) return {};
    litehtml::url resolved = litehtml::resolve(litehtml::url(base), ref);
    return resolved.has_scheme() ? resolved.string() : std::string();
}

std::vector<std::string> WebPageLoader::linkedStyleSheets(const std::string& html, const std::string& baseUrl) {
    return scan(html, baseUrl).styleSheets;
}

WebPageLoader::Scan WebPageLoader::scan(const std::string& html, const std::string& baseUrl) {
    Scan out;
    ParseArena arena;
    // The output is never passed to gumbo_destroy_output; the arena frees it when scan returns.
    // DocumentScan copies the attribute values into strings, so they outlive it.
    GumboOutput* output = arena.parse(html);
    if (!output) return out;
    DocumentScan found = scanDocument(output->root);
    out.depth = found.depth;
    // A <base> href is itself resolved against the page's address, and every link against the
    // result.
    std::string base = found.baseSeen ? resolve(baseUrl, found.base) : baseUrl;
    for (const auto& href : found.hrefs) out.styleSheets.push_back(resolve(base, href));
    return out;
}

std::string WebPageLoader::boundLength(std::string text, size_t maxBytes) {
    const size_t size = text.size();
    text = cutBetweenCharacters(std::move(text), maxBytes);
    if (text.size() < size) log::info("web page: only the first " + std::to_string(text.size()) + " bytes of the page show");
    return text;
}

std::string WebPageLoader::boundNesting(const std::string& html, size_t maxDepth) {
    WebPageBounds::Options options;
    options.maxNesting = maxDepth;
    // Only the nesting bound changes; every other bound keeps its default.
    return WebPageBounds::bound(html, options).html;
}

} // namespace vk
