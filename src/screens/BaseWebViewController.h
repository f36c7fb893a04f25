#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/Geometry.h"
#include "platform/web/WebViewDelegate.h"
#include "screens/BaseViewController.h"

namespace vk {

class Button;
class WebView;

// Mode flags of BaseWebViewController::webViewType (0: back and close on the left).
enum BaseWebViewType : std::uint64_t {
    // No left items at first; after each finished load the back item while
    // the page can go back, else none.
    BaseWebViewTypeRoot = 0x04,
    // A "刷新" item on the right (in root mode only while the page cannot go back).
    BaseWebViewTypeRefresh = 0x08,
    // Only the back item on the left.
    BaseWebViewTypeBackOnly = 0x10,
    // No log line when there is no address.
    BaseWebViewTypeQuietNoUrl = 0x80,
    // Exactly this value: only the close item on the left.
    BaseWebViewTypeCloseOnly = 0x100,
};

// Optional listener of a web-page screen. Both methods have defaults.
class BaseWebViewControllerDelegate {
public:
    virtual ~BaseWebViewControllerDelegate() = default;
    // The close item was tapped. Return true when the delegate closed the
    // screen itself; the default (false) lets the screen close.
    virtual bool closeWebview() { return false; }
    // The screen has disappeared.
    virtual void BaseWebViewVCDidDisappear() {}
};

// One page of the service inside the app: the navigation title follows the
// load ("加载中...", the page's title or "加载完成", "加载失败"), a failed
// load is covered by a tap-to-reload placeholder, and back and close items
// sit on the left as the mode flags say. When the screen is released it
// deletes every cookie of the app and empties the shared reply cache,
// unless isSaveCookie is set.
class BaseWebViewController : public BaseViewController, public WebViewDelegate {
public:
    BaseWebViewController();
    ~BaseWebViewController() override;

    // The page address as the caller gave it; with loadType 1 setting it
    // loads at once (when the web view exists).
    const std::string& urlString() const { return urlString_; }
    void setUrlString(const std::string& url);
    // The address actually loaded: urlString, escaped unless notNeedEnCodeUrl.
    const std::string& lastUrl() const { return lastUrl_; }
    // The navigation title the screen had when its view loaded.
    const std::string& tempTitle() const { return tempTitle_; }

    std::uint64_t webViewType() const { return webViewType_; }
    void setWebViewType(std::uint64_t type) { webViewType_ = type; }
    // (0, 0): the main screen's size.
    Size webViewSize() const { return webViewSize_; }
    void setWebViewSize(Size size) { webViewSize_ = size; }
    // The size a page pushed under the bars gets: the whole screen on a
    // system before 8, the screen less the status and navigation bars from 8.
    static Size pageSizeUnderBars();
    // The web view, made when the view loads.
    const std::shared_ptr<WebView>& webViewController() const { return webView_; }
    // When set, always the title, whatever the page says.
    const std::string& forceTitle() const { return forceTitle_; }
    void setForceTitle(const std::string& title) { forceTitle_ = title; }
    // 1: setUrlString loads at once; otherwise the load starts with the view.
    long loadType() const { return loadType_; }
    void setLoadType(long type) { loadType_ = type; }
    bool isSaveCookie() const { return saveCookie_; }
    void setIsSaveCookie(bool save) { saveCookie_ = save; }
    bool notNeedEnCodeUrl() const { return notNeedEnCodeUrl_; }
    void setNotNeedEnCodeUrl(bool noEscape) { notNeedEnCodeUrl_ = noEscape; }
    // The address convertRecordAction opens.
    const std::string& convertUrl() const { return convertUrl_; }
    void setConvertUrl(const std::string& url) { convertUrl_ = url; }
    // The optional listener, held weakly: one that goes away is forgotten.
    std::shared_ptr<BaseWebViewControllerDelegate> baseWebViewDelegate() const { return delegate_.lock(); }
    void setBaseWebViewDelegate(std::weak_ptr<BaseWebViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Made on first use, then kept.
    const std::shared_ptr<Button>& backButton();
    const std::shared_ptr<Button>& closeButton();

    // Loads urlString anew (when the web view exists).
    void reFreshWebview();
    // Opens convertUrl in a new screen titled "积分兑换记录".
    void convertRecordAction();
    // Deletes every cookie of the app and every cached reply, unless isSaveCookie.
    void clearCookie();

    // Bar items.
    void initBackNavitionItem();
    void initCloseNavitionItem();
    void initBackAndCloseNavitionItem();
    void clearLeftNavigationItem();
    void initRefreshRightNavigationButton();
    void clearRightNavigationItem();

    // The back item: a page back while there is one, else the screen closes.
    void webViewBackAction();
    // The close item: the delegate's closeWebview, else the screen closes.
    void webViewCloseAction();
    // Pops this screen, or dismisses it (or its presented stack).
    void popViewController();

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    // WebViewDelegate
    void webViewDidStartLoad(WebView& webView) override;
    void webViewDidFinishLoad(WebView& webView) override;
    void webViewDidFailLoad(WebView& webView, const HttpError& error) override;

    // The navigation titles.
    static constexpr const char* kLoadingTitle = "加载中...";
    static constexpr const char* kFinishedTitle = "加载完成";
    static constexpr const char* kFailedTitle = "加载失败";

protected:
    void createFields() override;
    void createViews() override;
    void createEvents() override;

private:
    bool hasFlag(std::uint64_t flag) const { return (webViewType_ & flag) != 0; }

    std::string urlString_;
    std::string lastUrl_;
    std::string tempTitle_;
    std::uint64_t webViewType_ = 0;
    Size webViewSize_;
    std::shared_ptr<WebView> webView_;
    std::string forceTitle_;
    long loadType_ = 0;
    bool saveCookie_ = false;
    bool notNeedEnCodeUrl_ = false;
    std::string convertUrl_;
    // Weak: the delegate is usually the screen under this one, which holds it.
    std::weak_ptr<BaseWebViewControllerDelegate> delegate_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<Button> closeButton_;
};

} // namespace vk
