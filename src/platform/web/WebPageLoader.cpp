#include "platform/web/WebPageLoader.h"

#include <gumbo.h>
#include <litehtml/url.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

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

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Elements without content: no end tag follows.
bool isVoidElement(const std::string& name) {
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "keygen", "link", "meta",
                          "param", "source", "track", "wbr", "image"});
}

// Elements whose content is text up to their end tag (in HTML, not in SVG
// or MathML).
bool isTextElement(const std::string& name) {
    return isOneOf(name, {"script", "style", "textarea", "title", "xmp", "plaintext"});
}

// Elements that a start tag of the same name ends when one is open.
bool endsItsOwnKind(const std::string& name) {
    return isOneOf(name, {"p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "thead", "tbody", "tfoot",
                          "rt", "rp", "a", "button", "form", "h1", "h2", "h3", "h4", "h5", "h6"});
}

// Where the tag that starts at `name` (just after "<" or "</" and the name)
// ends: the index after its ">" (the text's size when it does not end), and
// whether it closes itself ("/>"). Attribute values may hold ">".
size_t tagEnd(const std::string& html, size_t at, bool& selfClosing) {
    const size_t n = html.size();
    selfClosing = false;
    while (at < n) {
        const char c = html[at];
        if (c == '>') return at + 1;
        if (isTagSpace(c)) {
            ++at;
            continue;
        }
        if (c == '/') {
            selfClosing = at + 1 < n && html[at + 1] == '>';
            ++at;
            continue;
        }
        // An attribute name, then maybe "=" and a value.
        ++at;  // a first "=" belongs to the name
        while (at < n && !isTagSpace(html[at]) && html[at] != '/' && html[at] != '>' && html[at] != '=') ++at;
        size_t after = at;
        while (after < n && isTagSpace(html[after])) ++after;
        if (after >= n || html[after] != '=') continue;
        at = after + 1;
        while (at < n && isTagSpace(html[at])) ++at;
        if (at < n && (html[at] == '"' || html[at] == '\'')) {
            const size_t close = html.find(html[at], at + 1);
            if (close == std::string::npos) return n;
            at = close + 1;
        } else {
            while (at < n && !isTagSpace(html[at]) && html[at] != '>') ++at;
        }
    }
    return n;
}

// Finds `</name` in any letter case from `at`.
size_t findEndTag(const std::string& html, size_t at, const std::string& name) {
    while ((at = html.find("</", at)) != std::string::npos) {
        size_t i = 0;
        while (i < name.size() && at + 2 + i < html.size() &&
               std::tolower(static_cast<unsigned char>(html[at + 2 + i])) == name[i])
            ++i;
        if (i == name.size()) return at;
        at += 2;
    }
    return std::string::npos;
}

// gumbo's allocations for one parse, all freed at once without walking the
// tree (gumbo frees a tree recursively, one stack frame per level).
class ParseArena {
public:
    ParseArena() {
        options_ = kGumboDefaultOptions;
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
        options_.userdata = this;
    }
    ~ParseArena() {
        for (void* block : live_) std::free(block);
    }
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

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
            if (rel && href && href->value[0] && lower(rel->value) == "stylesheet") scan.hrefs.emplace_back(href->value);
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
    bool tooDeep = false;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        page_.html = boundLength(boundNesting(page_.html, kMaxNesting), kMaxPageBytes);
        Scan found = scan(page_.html, page_.url);
        if (found.depth > kMaxParsedNesting) {
            // A page that still nests deeper than the web view lays out safely.
            tooDeep = true;
        }
        sheets = std::move(found.styleSheets);
        sheets.erase(std::remove(sheets.begin(), sheets.end(), std::string()), sheets.end());
        std::sort(sheets.begin(), sheets.end());
        sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
        if (sheets.size() > kMaxStyleSheets) sheets.resize(kMaxStyleSheets);
        pendingSheets_ = sheets.size();
    }
    if (tooDeep) {
        finish({HttpErrorKind::other, "the page nests its elements too deeply"});
        return;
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
    return scan(html, baseUrl).styleSheets;
}

WebPageLoader::Scan WebPageLoader::scan(const std::string& html, const std::string& baseUrl) {
    Scan out;
    ParseArena arena;
    GumboOutput* output = arena.parse(html);
    if (!output) return out;
    DocumentScan found = scanDocument(output->root);
    out.depth = found.depth;
    std::string base = found.baseSeen ? resolve(baseUrl, found.base) : baseUrl;
    for (const auto& href : found.hrefs) out.styleSheets.push_back(resolve(base, href));
    return out;
}

std::string WebPageLoader::boundLength(std::string text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a character
    text.resize(end);
    text.shrink_to_fit();
    log::info("web page: only the first " + std::to_string(end) + " bytes of the page show");
    return text;
}

std::string WebPageLoader::boundNesting(const std::string& html, size_t maxDepth) {
    struct Open {
        std::string name;
        bool foreign;  // in SVG or MathML
    };
    std::vector<Open> open;
    std::unordered_map<std::string, size_t> cut;  // start tags left out, by name, whose end tags go too
    std::string out;
    out.reserve(html.size());
    const size_t n = html.size();
    size_t copied = 0, at = 0;
    auto keepUpTo = [&](size_t end) {
        out.append(html, copied, end - copied);
        copied = end;
    };
    while ((at = html.find('<', at)) != std::string::npos) {
        const size_t start = at;
        if (html.compare(at, 4, "<!--") == 0) {
            const size_t end = html.find("-->", at + 4);
            at = end == std::string::npos ? n : end + 3;
            continue;
        }
        if (at + 1 < n && (html[at + 1] == '!' || html[at + 1] == '?')) {
            const size_t end = html.find('>', at);
            at = end == std::string::npos ? n : end + 1;
            continue;
        }
        const bool closing = at + 1 < n && html[at + 1] == '/';
        const size_t nameStart = at + (closing ? 2 : 1);
        if (nameStart >= n || !isAsciiAlpha(html[nameStart])) {
            at = nameStart;
            continue;  // a "<" of text
        }
        size_t nameEnd = nameStart;
        while (nameEnd < n && !isTagSpace(html[nameEnd]) && html[nameEnd] != '/' && html[nameEnd] != '>') ++nameEnd;
        const std::string name = lower(html.substr(nameStart, nameEnd - nameStart));
        bool selfClosing = false;
        at = tagEnd(html, nameEnd, selfClosing);
        const bool foreign = !open.empty() && open.back().foreign;

        if (closing) {
            if (auto found = cut.find(name); found != cut.end() && found->second > 0) {
                // The end of an element left out: it goes too.
                keepUpTo(start);
                copied = at;
                --found->second;
                continue;
            }
            for (size_t i = open.size(); i-- > 0;) {
                if (open[i].name == name) {
                    open.resize(i);
                    break;
                }
            }
            continue;
        }
        if (isVoidElement(name) || (selfClosing && foreign)) continue;
        if (endsItsOwnKind(name) && !foreign) {
            for (size_t i = open.size(); i-- > 0;) {
                if (open[i].name == name) {
                    open.resize(i);
                    break;
                }
            }
        }
        if (open.size() >= maxDepth) {
            // Deeper than the bound: the tag is left out, its content
            // stays with the element at the bound.
            keepUpTo(start);
            if (isTextElement(name) && !foreign) {
                // A script or style goes whole: its text is no content.
                const size_t end = name == "plaintext" ? std::string::npos : findEndTag(html, at, name);
                const size_t after = end == std::string::npos ? n : html.find('>', end);
                at = after == std::string::npos ? n : after + 1;
            } else {
                ++cut[name];
            }
            copied = at;
            continue;
        }
        open.push_back({name, foreign || name == "svg" || name == "math"});
        if (isTextElement(name) && !open.back().foreign) {
            // Text up to the end tag, which closes the element.
            const size_t end = name == "plaintext" ? std::string::npos : findEndTag(html, at, name);
            if (end == std::string::npos) break;
            at = end;
        }
    }
    keepUpTo(n);
    return out;
}

} // namespace vk
