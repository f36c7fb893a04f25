#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/WebHistory.h"

namespace litehtml {
class document;
}

namespace vk {

class Image;
class WebDocumentContainer;
class WebPageLoader;
class WebViewDelegate;
struct HttpError;
struct WebPage;

// Shows web pages: loads them over HTTP through HttpClient (so with the
// app's shared cookie store), lays out their HTML and CSS with litehtml and
// draws them through Painter, text in the app's CJK font, pictures through
// the image loader. The page scrolls vertically; a tapped link loads in the
// same view. Scripts are not run. Main thread only.
//
// Each load reports start and then either finish or failure to the
// delegate, on the main queue. A newer load, or stopLoading(), silences
// the one in progress.
class WebView : public ScrollView {
public:
    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    // Loads the request's page (GET and its cache policy as given).
    void loadRequest(HttpRequest request);
    // A GET of the address with the default cache policy.
    void loadUrl(const std::string& url);
    // Shows the HTML; links and pictures resolve against baseUrl.
    void loadHTMLString(const std::string& html, const std::string& baseUrl);
    // Loads the shown page again from the server (nothing when none shows).
    void reload();
    // Stops the load in progress without reporting it.
    void stopLoading();
    bool isLoading() const { return loading_; }

    bool canGoBack() const { return history_.canGoBack(); }
    // Loads the previous page; nothing when there is none.
    void goBack();
    const WebHistory& history() const { return history_; }

    // The address of the page that shows ("" when none).
    std::string currentUrl() const;
    // The page's <title>, white space collapsed ("" when none).
    std::string pageTitle() const;
    // No script engine: "document.title" answers the page title; any other
    // script answers "".
    std::string stringByEvaluatingJavaScript(const std::string& script) const;

    // A page laid out wider than the view is shrunk to the view's width.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales);

    // The border box of the first element that matches a CSS selector, in
    // this view's content coordinates (what a tap at that point touches).
    std::optional<Rect> frameOfElement(const std::string& selector) const;
    // The size the page takes, in points (0 x 0 before a page shows).
    Size documentSize() const;
    // The number of pictures the page asked for.
    size_t pictureCount() const;

    void draw(Painter& painter, const Rect& bounds) override;
    void layoutSubviews() override;

protected:
    void contentTapped(Point point) override;

private:
    enum class Navigation { New, Back, Reload };
    void setUp();
    void begin(Navigation navigation, WebHistory::Entry entry, std::optional<HttpRequest> request);
    void pageArrived(unsigned generation, const WebPage& page, const HttpError& error);
    void pictureArrived(unsigned documentId, const std::string& url, std::shared_ptr<Image> image);
    void loadRequestedPictures();
    void finishIfSettled();
    void relayout();
    void followLink(const std::string& href);

    std::weak_ptr<WebViewDelegate> delegate_;
    WebHistory history_;
    std::shared_ptr<WebPageLoader> loader_;
    unsigned generation_ = 0;
    bool loading_ = false;
    Navigation pendingNavigation_ = Navigation::New;
    WebHistory::Entry pendingEntry_;
    size_t picturesPending_ = 0;
    bool finishPending_ = false;
    unsigned documentId_ = 0;
    bool scalesPageToFit_ = false;
    double zoom_ = 1;
    double laidOutWidth_ = -1;

    // The document on screen and what draws it; the container outlives
    // the document.
    std::unique_ptr<WebDocumentContainer> container_;
    std::shared_ptr<litehtml::document> document_;
};

} // namespace vk
