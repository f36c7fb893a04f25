/*
 * Drives a web-page screen: createFields makes the web view at webViewSize (or the screen's size),
 * createViews makes the controller its delegate, and createEvents loads urlString, all from
 * BaseViewController::viewDidLoad before the bar items are chosen from webViewType. The
 * WebViewDelegate callbacks then set the navigation title at each load stage, swap the left and
 * right items in root mode, and show or remove the tap-to-reload placeholder. Back and close taps
 * go through webViewBackAction and webViewCloseAction to popViewController. The destructor clears
 * cookies and cache unless saveCookie is set.
 */
#include "screens/BaseWebViewController.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Url.h"
#include "platform/render/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/web/WebPageLoader.h"
#include "platform/web/WebView.h"
#include "widgets/ImageHelpers.h"
#include "widgets/Theme.h"
#include "wiring/AppInfo.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {
// Logged when there is no address to load, by createEvents and convertRecordAction.
constexpr const char* kNoAddressMessage = "请提供相关连接地址";
// Icon and text of the failure placeholder shown by webViewDidFailLoad.
constexpr const char* kRefreshIcon = "webRefresh";
constexpr const char* kRefreshText = "加载失败，点击刷新";
constexpr const char* kConvertRecordTitle = "积分兑换记录";
constexpr double kItemFontSize = 14;
// Negative spacing: as a fixed bar space it pulls the items toward the screen edge, and between
// the back and close buttons it makes them overlap by 10 points.
constexpr double kEdgeSpace = -10;
} // namespace

BaseWebViewController::BaseWebViewController() = default;

BaseWebViewController::~BaseWebViewController() { clearCookie(); }

// lastUrl starts as the raw address and is replaced by the escaped one when createEvents loads;
// with loadType 1 the load starts here, and createEvents skips it while the web view is not yet
// made.
void BaseWebViewController::setUrlString(const std::string& url) {
    urlString_ = url;
    lastUrl_ = url;
    if (loadType_ == 1) createEvents();
}

// The base call runs createFields, createViews and createEvents, so with loadType 0 the load has
// already started before the bar items below are set.
void BaseWebViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    tempTitle_ = title();
    // Root takes precedence over BackOnly, and CloseOnly needs an exact match, so 0x100 alone
    // gives the close item while 0x108 falls through to back and close. Example: 0x18 gives the
    // back item only, plus the refresh item.
    if (hasFlag(BaseWebViewTypeRoot))
        clearLeftNavigationItem();
    else if (hasFlag(BaseWebViewTypeBackOnly))
        initBackNavitionItem();
    else if (webViewType_ == BaseWebViewTypeCloseOnly)
        initCloseNavitionItem();
    else
        initBackAndCloseNavitionItem();
    if (hasFlag(BaseWebViewTypeRefresh)) initRefreshRightNavigationButton();
}

void BaseWebViewController::createFields() {
    // Only (0, 0) means unset; a size with just one zero side is kept as given.
    if (webViewSize_.width == 0 && webViewSize_.height == 0) webViewSize_ = Screen::main().bounds().size();
    webView_ = View::make<WebView>(Rect{0, 0, webViewSize_.width, webViewSize_.height});
    webView_->setBackgroundColor(Color::black());
    webView_->setScalesPageToFit(true);
}

void BaseWebViewController::createViews() {
    // shared_from_this needs the controller to be owned by a shared_ptr; the delegate is passed as
    // a weak reference, so the web view does not own its controller.
    auto self = std::static_pointer_cast<BaseWebViewController>(shared_from_this());
    webView_->setDelegate(std::weak_ptr<WebViewDelegate>(self));
    view()->addSubview(webView_);
}

void BaseWebViewController::createEvents() {
    // Loads when there is an address or when loadType is non-zero; otherwise the screen only shows
    // a title.
    if (!urlString_.empty() || loadType_ != 0) {
        // Escaping is skipped for addresses the caller already escaped, which would otherwise be
        // escaped twice.
        lastUrl_ = notNeedEnCodeUrl_ ? urlString_ : Url::escapeQueryAllowed(urlString_);
        HttpRequest request;
        request.url = lastUrl_;
        // Each load, a refresh included, bypasses cached replies.
        request.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringCache;
        if (webView_) webView_->loadRequest(std::move(request));
        return;
    }
    // No address: forceTitle if set, else the failure title; QuietNoUrl drops the log line.
    setTitle(!forceTitle_.empty() ? forceTitle_ : kFailedTitle);
    if (!hasFlag(BaseWebViewTypeQuietNoUrl)) log::info(kNoAddressMessage);
}

// Reloads urlString, not the page the user has reached inside the web view.
void BaseWebViewController::reFreshWebview() {
    if (webView_) createEvents();
}

void BaseWebViewController::convertRecordAction() {
    if (urlString_.empty()) {
        log::info(kNoAddressMessage);
        return;
    }
    // The new screen has loadType 0, so setUrlString only stores the address and the load starts
    // when the pushed view loads; without a navigation controller nothing is shown.
    auto next = ViewController::make<BaseWebViewController>();
    next->setForceTitle(kConvertRecordTitle);
    next->setUrlString(convertUrl_);
    if (auto* navigation = navigationController()) navigation->push(next, true);
}

void BaseWebViewController::clearCookie() {
    if (saveCookie_) return;
    HttpClient::shared().clearCookies();
    HttpClient::shared().clearCache();
}

const std::shared_ptr<Button>& BaseWebViewController::backButton() {
    // Made once: root mode calls initBackNavitionItem after every finished load, and reusing the
    // button keeps a single tap action instead of adding one per call.
    if (!backButton_) {
        backButton_ = View::make<Button>(Rect{0, 0, 60, 25});
        backButton_->setBackgroundColor(Color::clear());
        backButton_->setImage(ImageHelpers::changeImageColor(Image::named("backBarButtonItemIcon"), Color::whiteColor()));
        backButton_->setTitle("返回");
        backButton_->setTitleColor(Color::whiteColor());
        backButton_->setFont(Font::system(kItemFontSize));
        backButton_->addAction(ControlEvent::TouchUpInside,
                               scope().guard([this] { webViewBackAction(); }));
    }
    return backButton_;
}

const std::shared_ptr<Button>& BaseWebViewController::closeButton() {
    if (!closeButton_) {
        closeButton_ = View::make<Button>(Rect{100, 0, 50, 25});
        closeButton_->setTitle("关闭");
        closeButton_->setTitleColor(Color::whiteColor());
        closeButton_->setFont(Font::system(kItemFontSize));
        closeButton_->addAction(ControlEvent::TouchUpInside,
                                scope().guard([this] { webViewCloseAction(); }));
    }
    return closeButton_;
}

void BaseWebViewController::initBackNavitionItem() {
    navigationItem().setLeftBarButtonItems(
        {BarButtonItem::fixedSpace(kEdgeSpace), BarButtonItem::withCustomView(backButton())});
}

void BaseWebViewController::initCloseNavitionItem() {
    navigationItem().setLeftBarButtonItems(
        {BarButtonItem::fixedSpace(kEdgeSpace), BarButtonItem::withCustomView(closeButton())});
}

void BaseWebViewController::initBackAndCloseNavitionItem() {
    // Back keeps its 60-point width at x 0; close moves to 60 - 10 = 50 and, 50 wide, ends at 100,
    // the container's width.
    auto both = View::make<View>(Rect{0, 0, 100, 25});
    auto& back = backButton();
    auto& close = closeButton();
    Rect backFrame = back->frame();
    backFrame.x = 0;
    back->setFrame(backFrame);
    Rect closeFrame = close->frame();
    closeFrame.x = backFrame.maxX() + kEdgeSpace;
    close->setFrame(closeFrame);
    both->addSubview(back);
    both->addSubview(close);
    navigationItem().setLeftBarButtonItems(
        {BarButtonItem::fixedSpace(kEdgeSpace), BarButtonItem::withCustomView(both)});
}

void BaseWebViewController::clearLeftNavigationItem() { navigationItem().setLeftBarButtonItems({}); }

void BaseWebViewController::initRefreshRightNavigationButton() {
    // A new button is made on each call, as after each finished load in root mode.
    auto refresh = View::make<Button>(Rect{100, 0, 50, 25});
    refresh->setTitle("刷新");
    refresh->setFont(Font::system(kItemFontSize));
    // A tap reloads the page, as a tap on the failure placeholder does.
    refresh->addAction(ControlEvent::TouchUpInside, scope().guard([this] { reFreshWebview(); }));
    navigationItem().setRightBarButtonItems(
        {BarButtonItem::fixedSpace(kEdgeSpace), BarButtonItem::withCustomView(refresh)});
}

void BaseWebViewController::clearRightNavigationItem() { navigationItem().setRightBarButtonItems({}); }

void BaseWebViewController::webViewBackAction() {
    // Page history comes first: the screen closes only when the web view has nothing to go back
    // to.
    if (webView_ && webView_->canGoBack()) {
        webView_->goBack();
        return;
    }
    // Before closing, the items are reset to the state a root page starts in.
    if (hasFlag(BaseWebViewTypeRoot)) clearLeftNavigationItem();
    if (hasFlag(BaseWebViewTypeRefresh)) initRefreshRightNavigationButton();
    popViewController();
}

void BaseWebViewController::webViewCloseAction() {
    // A delegate that is gone, or that returns false, lets the screen close itself.
    if (auto d = delegate_.lock(); d && d->closeWebview()) return;
    popViewController();
}

void BaseWebViewController::popViewController() {
    NavigationController* navigation = navigationController();
    // Two or more controllers: this screen was pushed, so it is popped. No navigation controller:
    // the screen was presented alone. A lone controller: the stack itself was presented, so its
    // top dismisses it.
    if (navigation && navigation->viewControllers().size() >= 2) {
        navigation->pop(true);
    } else if (!navigation) {
        dismiss(true);
    } else if (ViewController* top = navigation->topViewController()) {
        top->dismiss(true);
    }
}

void BaseWebViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    if (auto d = delegate_.lock()) d->BaseWebViewVCDidDisappear();
}

void BaseWebViewController::webViewDidStartLoad(WebView&) { setTitle(kLoadingTitle); }

void BaseWebViewController::webViewDidFinishLoad(WebView& webView) {
    // Removes the placeholder a previous failed load may have left.
    UIViewHelper::removeRefreshViewFromView(*view());
    if (hasFlag(BaseWebViewTypeRoot)) {
        // Root mode swaps items on each load: the back item while history exists (no right item),
        // else no left item and the refresh item if flagged.
        if (webView.canGoBack()) {
            initBackNavitionItem();
            clearRightNavigationItem();
        } else {
            clearLeftNavigationItem();
            if (hasFlag(BaseWebViewTypeRefresh)) initRefreshRightNavigationButton();
        }
    }
    // Title order: forceTitle, then the page's document.title, then the title the screen had when
    // its view loaded, then the finished title.
    if (!forceTitle_.empty()) {
        setTitle(forceTitle_);
        return;
    }
    const std::string pageTitle = webView.stringByEvaluatingJavaScript("document.title");
    if (!pageTitle.empty())
        setTitle(pageTitle);
    else
        setTitle(!tempTitle_.empty() ? tempTitle_ : kFinishedTitle);
}

void BaseWebViewController::webViewDidFailLoad(WebView&, const HttpError& error) {
    // Only the address without its query: the query carries the user's credentials.
    log::warning("web page " + WebPageLoader::addressForLog(lastUrl_) + " did not load: " + error.description);
    // The placeholder's tap reloads urlString, as the refresh item does.
    setTitle(kFailedTitle);
    UIViewHelper::showRefreshViewInView(*view(), kRefreshIcon, kRefreshText,
                                        scope().guard([this] { reFreshWebview(); }));
}

Size BaseWebViewController::pageSizeUnderBars() {
    // The major version is the leading integer of the system version: "7.1" gives 7 and the full
    // screen height, "8.0" gives 8 and the height less Theme::kBarsHeight; a string without a
    // leading number gives 0.
    constexpr int kBarsExcludedSinceMajor = 8;
    const Rect screen = Screen::main().bounds();
    const int major = std::atoi(AppInfo::sysVersion().c_str());
    return {screen.width, major >= kBarsExcludedSinceMajor ? screen.height - Theme::kBarsHeight : screen.height};
}

} // namespace vk
