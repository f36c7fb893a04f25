/*
 * Drives a litehtml document inside a scroll view. begin() cancels any load, stamps the new one
 * with generation_ and starts a WebPageLoader. pageArrived() accepts only the current generation's
 * result, builds a WebDocumentContainer and a document, and updates the history. It falls back to
 * the unstyled HTML when the page's own styles cost too much layout work. Picture requests that
 * the container gathers during layout go to ImageLoader; each arrival lays the page out again and
 * may ask for more. The delegate hears of the finish only when no picture is pending. relayout()
 * renders at the view's width and sets zoom_, which drawing, taps and element frames divide or
 * multiply by.
 */
#include "platform/web/WebView.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include "platform/core/AsciiText.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/net/HttpError.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/Url.h"
#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/web/WebDocumentContainer.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebPageBounds.h"
#include "platform/web/WebPageLoader.h"
#include "platform/web/WebStyleSheet.h"
#include "platform/web/WebViewDelegate.h"

namespace vk {

namespace {

// The default style sheet, parsed once for every document.
litehtml::context& sharedContext() {
    // The context is built on first use and deliberately never deleted, so it outlives every
    // document that points at it. A function-local static is initialised only once.
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(WebStyleSheet::defaultCss());
        return c;
    }();
    return *context;
}

// The layout work a page's own styles may give it: its bounds allow the
// budget without them, and the styles some more.
constexpr double kMaxStyledWork = 2 * WebPageBounds::kLayoutBudget;

bool isWebAddress(const std::string& url) {
    // A parse failure counts as not a web address; the scheme must equal "http" or "https"
    // exactly.
    auto parsed = Url::parse(url);
    return parsed && (parsed->scheme() == "http" || parsed->scheme() == "https");
}

bool startsWithIgnoringCase(const std::string& s, const std::string& prefix) {
    // Only `s` is lowered, so `prefix` must already be lowercase. For example,
    // "JavaScript:void(0)" matches "javascript:".
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The union of the boxes an element's content takes (inline elements have
// no box of their own), in document coordinates. An explicit stack: a page
// may nest deep.
void collectBoxes(const litehtml::element::ptr& root, Rect& out, bool& any) {
    // The visiting order does not matter for a union, so a plain stack suffices and deep nesting
    // cannot overflow the call stack.
    std::vector<litehtml::element::ptr> pending{root};
    while (!pending.empty()) {
        const litehtml::element::ptr el = std::move(pending.back());
        pending.pop_back();
        const size_t n = el->get_children_count();
        const bool inlineBox = el->get_display() == litehtml::display_inline;
        // A leaf or a non-inline element contributes its own box and its descendants are not
        // visited. An inline element with children contributes only through its children.
        if (n == 0 || !inlineBox) {
            // The border box: the placement is the content box.
            const litehtml::position p = el->get_placement();
            // The placement is the content box, so the border box grows by padding plus border on
            // each side. For example, x 100 and width 50 with padding 5 and border 1 on both sides
            // give x 94 and width 62.
            const int left = el->padding_left() + el->border_left(), right = el->padding_right() + el->border_right();
            const int top = el->padding_top() + el->border_top(), bottom = el->padding_bottom() + el->border_bottom();
            // Boxes with no area are left out of the union.
            if (p.width + left + right > 0 && p.height + top + bottom > 0) {
                Rect r{double(p.x - left), double(p.y - top), double(p.width + left + right),
                       double(p.height + top + bottom)};
                if (!any) {
                    out = r;
                    any = true;
                } else {
                    // The running union becomes the smallest rectangle that holds both boxes.
                    const double l = std::min(out.x, r.x), t = std::min(out.y, r.y);
                    const double rr = std::max(out.maxX(), r.maxX()), b = std::max(out.maxY(), r.maxY());
                    out = {l, t, rr - l, b - t};
                }
            }
            continue;
        }
        for (size_t i = 0; i < n; ++i)
            if (auto child = el->get_child(int(i))) pending.push_back(std::move(child));
    }
}

} // namespace

WebView::WebView() { setUp(); }

WebView::WebView(const Rect& frame) : ScrollView(frame) { setUp(); }

WebView::~WebView() {
    // Cancelling keeps the loader from delivering a page to a view that is going away.
    if (loader_) loader_->cancel();
    document_.reset();  // before the container it draws through
}

void WebView::setUp() {
    setAlwaysBounceVertical(true);
    setShowsHorizontalScrollIndicator(false);
}

void WebView::loadRequest(HttpRequest request) {
    // An entry without HTML marks a page that is fetched from the network.
    WebHistory::Entry entry{request.url, std::nullopt};
    begin(Navigation::New, std::move(entry), std::move(request));
}

void WebView::loadUrl(const std::string& url) {
    HttpRequest request;
    request.url = url;
    loadRequest(std::move(request));
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    // The HTML is kept in the entry, so reload and back show it again without any request.
    begin(Navigation::New, {baseUrl, html}, std::nullopt);
}

void WebView::reload() {
    const WebHistory::Entry* current = history_.current();
    if (!current) return;
    std::optional<HttpRequest> request;
    // A page given as HTML reloads from its stored text. A fetched page is requested again,
    // bypassing the cache.
    if (!current->html) {
        request.emplace();
        request->url = current->url;
        request->cachePolicy = HttpRequest::CachePolicy::reloadIgnoringCache;
    }
    begin(Navigation::Reload, *current, std::move(request));
}

void WebView::goBack() {
    const WebHistory::Entry* previous = history_.previous();
    if (!previous) return;
    std::optional<HttpRequest> request;
    // Going back fetches with the default cache policy, unlike reload.
    if (!previous->html) {
        request.emplace();
        request->url = previous->url;
    }
    begin(Navigation::Back, *previous, std::move(request));
}

void WebView::stopLoading() {
    if (loader_) loader_->cancel();
    loader_.reset();
    // Bumping the generation makes pageArrived ignore the cancelled load's completion if it is
    // already queued.
    ++generation_;
    loading_ = false;
    // Clearing this keeps late picture arrivals of the old page from reporting a finish.
    finishPending_ = false;
}

void WebView::begin(Navigation navigation, WebHistory::Entry entry, std::optional<HttpRequest> request) {
    stopLoading();
    const unsigned generation = generation_;
    loading_ = true;
    pendingNavigation_ = navigation;
    // The entry is kept for the failure log and for the history push on success.
    pendingEntry_ = entry;

    auto weak = weakSelfAs<WebView>();
    // The start notice is posted to the main queue instead of being called here, so the delegate
    // never hears it from inside a load call.
    Queue::main().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->webViewDidStartLoad(*self);
    });

    // The callback holds the view weakly and carries this load's generation, so a destroyed view
    // or a superseded load drops it.
    auto arrived = [weak, generation](const WebPage& page, const HttpError& error) {
        if (auto self = weak.lock()) self->pageArrived(generation, page, error);
    };
    if (!request) {
        loader_ = WebPageLoader::loadHtml(entry.html.value_or(""), entry.url, arrived);
        return;
    }
    // A refused address still goes through `arrived` on the main queue, so it is reported as an
    // ordinary failure, after the start notice was queued.
    if (!isWebAddress(request->url)) {
        // Only http and https: a page never reaches local files or other schemes.
        HttpError error{HttpErrorKind::other, "not a web address"};
        Queue::main().async([arrived, error] { arrived(WebPage{}, error); });
        return;
    }
    loader_ = WebPageLoader::load(std::move(*request), arrived);
}

void WebView::pageArrived(unsigned generation, const WebPage& page, const HttpError& error) {
    if (generation != generation_) return;
    loader_.reset();
    // On failure the previous document and container stay on screen.
    if (error.isError()) {
        loading_ = false;
        log::warning("web view: " + WebPageLoader::addressForLog(pendingEntry_.url) + " did not load (" +
                     error.description + ")");
        if (auto d = delegate()) d->webViewDidFailLoad(*this, error);
        return;
    }

    // The old document goes before the container it draws through.
    document_.reset();
    container_ = std::make_unique<WebDocumentContainer>(page.url, page.styleSheets);
    container_->setViewport(frame().size());
    document_ = litehtml::document::createFromUTF8(page.html.c_str(), container_.get(), &sharedContext());
    // If the page's own styles push the layout work past twice the budget, the document is rebuilt
    // from page.unstyledHtml with an empty style sheet map.
    if (document_ && WebPageBounds::documentWork(document_->root()) > kMaxStyledWork) {
        // Its own styles make boxes of the page that are laid out again
        // and again: without them, its bounds hold.
        log::info("web view: " + WebPageLoader::addressForLog(page.url) + " laid out without its own styles");
        document_.reset();
        container_ = std::make_unique<WebDocumentContainer>(page.url, std::map<std::string, std::string>{});
        container_->setViewport(frame().size());
        document_ = litehtml::document::createFromUTF8(page.unstyledHtml.c_str(), container_.get(), &sharedContext());
    }
    // A new documentId_ makes pictureArrived drop pictures requested by earlier documents.
    ++documentId_;

    switch (pendingNavigation_) {
    // A new page is pushed under the page's address. Back only moves the history cursor, and
    // reload leaves the history unchanged.
    case Navigation::New: history_.push({page.url, pendingEntry_.html}); break;
    case Navigation::Back: history_.moveBack(); break;
    case Navigation::Reload: break;
    }
    // Setting -1 forces relayout to render even when the width has not changed.
    laidOutWidth_ = -1;
    relayout();
    setContentOffset(minimumContentOffset());
    // finishPending_ is set before the pictures are requested, so finishIfSettled reports at once
    // when the page asks for none.
    finishPending_ = true;
    loadRequestedPictures();
    finishIfSettled();
}

void WebView::loadRequestedPictures() {
    if (!container_) return;
    auto weak = weakSelfAs<WebView>();
    const unsigned documentId = documentId_;
    for (const auto& url : container_->takeImageRequests()) {
        // Pictures that are not web addresses are not counted as pending and are never fetched.
        if (!isWebAddress(url)) continue;  // stays empty
        ++picturesPending_;
        ImageLoader::shared().load(url, [weak, documentId, url](std::shared_ptr<Image> image) {
            if (auto self = weak.lock()) self->pictureArrived(documentId, url, std::move(image));
        });
    }
}

void WebView::pictureArrived(unsigned documentId, const std::string& url, std::shared_ptr<Image> image) {
    if (documentId != documentId_ || !container_) return;
    if (picturesPending_ > 0) --picturesPending_;
    // A null image still counts down the pending pictures. A loaded one can change sizes, so the
    // page is laid out again, and that layout may request further pictures.
    if (image) {
        container_->setImage(url, std::move(image));
        laidOutWidth_ = -1;
        relayout();
        loadRequestedPictures();
    }
    finishIfSettled();
}

void WebView::finishIfSettled() {
    // The finish is reported once per page, and only after the last pending picture.
    if (!finishPending_ || picturesPending_ > 0) return;
    finishPending_ = false;
    loading_ = false;
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::relayout() {
    if (!document_) return;
    const double width = bounds().width;
    // The same width means the layout still holds, so no work is done.
    if (width == laidOutWidth_) return;
    laidOutWidth_ = width;
    container_->setViewport(frame().size());
    // litehtml takes an int width of at least 1. For example, 320.7 points lays out at 320.
    const int layoutWidth = std::max(1, int(std::floor(width)));
    document_->render(layoutWidth);
    // The container's cached drawing belongs to the old layout.
    container_->discardDrawing();
    const double docWidth = document_->width();
    // For example, a document 640 wide laid out at 320 gets zoom 0.5 and a content height of half
    // its own.
    zoom_ = scalesPageToFit_ && docWidth > layoutWidth ? layoutWidth / docWidth : 1;
    setContentSize({width, document_->height() * zoom_});
    setNeedsDisplay();
}

void WebView::setScalesPageToFit(bool scales) {
    if (scalesPageToFit_ == scales) return;
    scalesPageToFit_ = scales;
    laidOutWidth_ = -1;
    relayout();
}

void WebView::layoutSubviews() {
    ScrollView::layoutSubviews();
    relayout();
}

void WebView::draw(Painter& painter, const Rect& bounds) {
    if (!document_) return;
    painter.fillRect(bounds, Color::whiteColor());  // the page's canvas
    painter.save();
    painter.scale(zoom_, zoom_);
    // The visible rectangle is converted to document coordinates. At zoom 0.5, a bounds y of 100
    // becomes 200.
    const Rect visible{bounds.x / zoom_, bounds.y / zoom_, bounds.width / zoom_, bounds.height / zoom_};
    container_->draw(*document_, painter, visible);
    painter.restore();
}

void WebView::contentTapped(Point point) {
    if (!document_) return;
    // x and y are document coordinates; cx and cy are relative to the visible part, with the
    // scroll offset removed.
    const int x = int(std::lround(point.x / zoom_)), y = int(std::lround(point.y / zoom_));
    const Point offset = contentOffset();
    const int cx = int(std::lround((point.x - offset.x) / zoom_)), cy = int(std::lround((point.y - offset.y) / zoom_));
    litehtml::position::vector redraw;
    // A tap is fed as a press and a release, then a mouse leave, so no hover or active state stays
    // behind.
    document_->on_lbutton_down(x, y, cx, cy, redraw);
    document_->on_lbutton_up(x, y, cx, cy, redraw);
    document_->on_mouse_leave(redraw);
    if (!redraw.empty()) {
        // A style that changed (a link while pressed) draws differently.
        container_->discardDrawing();
        setNeedsDisplay();
    }
    // The container records the link that the click hit; it is taken so that it is followed only
    // once.
    if (auto link = container_->takeClickedLink()) followLink(*link);
}

void WebView::followLink(const std::string& href) {
    const std::string link = asciiTrimmed(href);
    if (link.empty() || startsWithIgnoringCase(link, "javascript:")) return;  // scripts are not run
    if (link[0] == '#') {
        // A bare "#" scrolls back to the top, animated.
        if (link.size() == 1) {
            setContentOffset(minimumContentOffset(), true);
            return;
        }
        // The fragment names the element whose id attribute equals it.
        if (auto frame = frameOfElement("[id=\"" + link.substr(1) + "\"]")) {
            const double maxY = maximumContentOffset().y;
            // The target y is clamped into the scroll range. For example, an element at 900 on a
            // page whose largest offset is 600 scrolls to 600.
            setContentOffset({0, std::clamp(frame->y, minimumContentOffset().y, std::max(maxY, 0.0))}, true);
        }
        return;
    }
    // A relative link resolves against the shown page's address through the container.
    const std::string url = container_->resolve(link);
    if (!isWebAddress(url)) {
        log::info("web view: a link that is not a web address was not followed");
        return;
    }
    loadUrl(url);
}

std::string WebView::currentUrl() const {
    const WebHistory::Entry* current = history_.current();
    return current ? current->url : std::string();
}

std::string WebView::pageTitle() const { return container_ ? container_->title() : std::string(); }

std::string WebView::stringByEvaluatingJavaScript(const std::string& script) const {
    std::string s = asciiTrimmed(script);
    while (!s.empty() && (s.back() == ';' || std::isspace(static_cast<unsigned char>(s.back())))) s.pop_back();
    return s == "document.title" ? pageTitle() : std::string();
}

std::optional<Rect> WebView::frameOfElement(const std::string& selector) const {
    if (!document_ || !document_->root()) return std::nullopt;
    litehtml::element::ptr el = document_->root()->select_one(selector);
    if (!el) return std::nullopt;
    Rect r;
    bool any = false;
    collectBoxes(el, r, any);
    if (!any) return std::nullopt;
    // The union is in document coordinates; zoom_ turns it into content coordinates.
    return Rect{r.x * zoom_, r.y * zoom_, r.width * zoom_, r.height * zoom_};
}

Size WebView::documentSize() const {
    if (!document_) return {};
    // The document's own size scaled by zoom_, in content points.
    return {document_->width() * zoom_, document_->height() * zoom_};
}

size_t WebView::pictureCount() const { return container_ ? container_->imageCount() : 0; }

} // namespace vk
