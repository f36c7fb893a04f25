#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebPageBounds.h"

namespace vk {

class HttpTask;
struct HttpResponse;

// Fetches one page for a web view: the document through HttpClient (and so
// with the shared cookie store), then the style sheets it links to, all at
// once. The completion runs once, on the main queue, with the page or with
// the error; never after cancel().
//
// HTML and plain text are pages (text is shown as it is); a reply of any
// other type is an error of kind `other`. An HTTP status outside 200-299 is
// not an error: its page shows, as a browser shows an error page. Text in
// another charset than UTF-8 (by the Content-Type) is converted.
class WebPageLoader : public std::enable_shared_from_this<WebPageLoader> {
public:
    using Completion = std::function<void(const WebPage& page, const HttpError& error)>;

    // At most this many linked style sheets are fetched per page.
    static constexpr size_t kMaxStyleSheets = 16;
    // Elements nested deeper than this are left out of a page (their start
    // and end tags, not their content), before it is parsed: the HTML parser
    // and the layout walk the element tree one stack frame per level. The
    // page's other bounds are WebPageBounds'.
    static constexpr size_t kMaxNesting = WebPageBounds::kMaxNesting;
    // A page whose parsed tree still nests deeper than this (elements the
    // parser makes up, foreign content) fails to load.
    static constexpr size_t kMaxParsedNesting = 1024;
    // A page shows at most this many bytes of its text, its linked style
    // sheets included (in the page's order, each whole or not at all):
    // laid out, each byte of a page costs a few hundred bytes of memory.
    static constexpr size_t kMaxPageBytes = 256 * 1024;

    static std::shared_ptr<WebPageLoader> load(HttpRequest request, Completion completion);
    // A page given as HTML: only its style sheets are fetched, relative
    // addresses resolve against baseUrl.
    static std::shared_ptr<WebPageLoader> loadHtml(std::string html, std::string baseUrl, Completion completion);

    void cancel();

    // The address without its query and fragment ("scheme://host[:port]/path"),
    // the only form of a page address that may be logged: queries carry the
    // user's credentials.
    static std::string addressForLog(const std::string& url);
    // The absolute address of `reference` seen from `base` ("" when neither
    // forms one).
    static std::string resolve(const std::string& base, const std::string& reference);
    // The style sheet addresses (absolute) that the HTML links to, in order,
    // with the document's base address (a <base href> or baseUrl).
    static std::vector<std::string> linkedStyleSheets(const std::string& html, const std::string& baseUrl);
    // The HTML with the start and end tags of elements nested deeper than
    // `maxDepth` left out. Linear in the text's size.
    static std::string boundNesting(const std::string& html, size_t maxDepth);
    // The first `maxBytes` of the text or fewer, ending between characters.
    static std::string boundLength(std::string text, size_t maxBytes);

private:
    struct Private {};

public:
    WebPageLoader(Private, Completion completion, double timeout);

private:
    struct Scan {
        std::vector<std::string> styleSheets;
        size_t depth = 0;  // of the deepest element
    };
    static Scan scan(const std::string& html, const std::string& baseUrl);

    void documentArrived(const HttpResponse& response);
    void fetchStyleSheets();
    void styleSheetArrived(const std::string& url, const HttpResponse& response);
    // Keeps the sheets that fit the page's bytes and finishes.
    void finishWithStyleSheets();
    void finish(HttpError error);

    std::mutex mutex_;
    Completion completion_;  // cleared once delivered or cancelled
    double timeout_;
    WebPage page_;
    size_t pendingSheets_ = 0;
    std::vector<std::string> sheetOrder_;  // the sheets asked for, in the page's order
    size_t elements_ = 0, styleRules_ = 0;  // of the bounded page
    std::vector<std::shared_ptr<HttpTask>> tasks_;
    bool cancelled_ = false;
};

} // namespace vk
