/*
 * Exercises BaseWebViewController against a local ServiceDouble that serves two HTML pages, an
 * untitled fragment and a PNG banner, with the log captured through a listener so tests can search
 * what was written. Helpers build a screen with a URL, web view size and mode flags, push it
 * animated under a root, wait until load events settle, tap page elements through window
 * coordinates, render bar items as text and count dark or non-white pixels in a screenshot.
 * TitleJournal records the title after each start, finish and failure event and counts settled
 * loads, which settle() waits on; CloseListener counts close requests and answers them with a
 * fixed value. Tests cover bar items per mode flag, title rules, URL escaping, rendering and
 * in-page navigation, the failure placeholder, close and delegate handling, cookie clearing,
 * deferred loading and log contents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "screens/BaseNavigationController.h"
#include "screens/BaseWebViewController.h"
#include "support/AppScreenTest.h"
#include "support/ColorMatch.h"
#include "support/ServiceDouble.h"
#include "support/UiDriver.h"
#include "support/WebTestSupport.h"
#include "wiring/UIViewHelper.h"

namespace vk::test {
namespace {

// The lines written to the log since the listener was installed.
std::mutex gLogMutex;
// Every access goes through gLogMutex; the list is never cleared, so tests remember its size first
// and inspect only the lines added after it.
std::vector<std::string> gLogLines;

void listenToLog() {
    log::setListener([](const std::string& line) {
        std::lock_guard lock(gLogMutex);
        gLogLines.push_back(line);
    });
}

// Returns a copy taken under the lock, so callers can scan it while later lines keep arriving.
std::vector<std::string> logLines() {
    std::lock_guard lock(gLogMutex);
    return gLogLines;
}

// A web-page screen that writes its title down after every load event.
class TitleJournal : public BaseWebViewController {
public:
    // Each override calls the base first, so the recorded title is the one the base has just set
    // for that event.
    void webViewDidStartLoad(WebView& web) override {
        BaseWebViewController::webViewDidStartLoad(web);
        titles.push_back(title());
    }
    void webViewDidFinishLoad(WebView& web) override {
        BaseWebViewController::webViewDidFinishLoad(web);
        titles.push_back(title());
        // Only finish and failure count as settled; start does not, so settle() cannot return
        // between a start and its outcome.
        ++settled;
    }
    void webViewDidFailLoad(WebView& web, const HttpError& error) override {
        BaseWebViewController::webViewDidFailLoad(web, error);
        titles.push_back(title());
        ++settled;
    }
    std::vector<std::string> titles;
    // Grows by one per finished or failed load, so a later load in the same screen is awaited with
    // the next count, e.g. settle(screen, 2) after a link tap.
    int settled = 0;
};

// Answers closeWebview with the value given at construction and counts the calls and the disappear
// notices; CloseAsksTheDelegateFirst shows that true keeps the screen pushed with no notice, while
// false lets it pop and the notice arrives.
class CloseListener : public BaseWebViewControllerDelegate {
public:
    explicit CloseListener(bool handles) : handles_(handles) {}
    bool closeWebview() override {
        ++closes;
        return handles_;
    }
    void BaseWebViewVCDidDisappear() override { ++disappeared; }
    int closes = 0, disappeared = 0;

private:
    bool handles_;
};

// Served at /h5/rw: the rendering test locates and samples its styled box, wrapping paragraph,
// banner image and relative link; every expected title for this page is the one from its title
// element, never the script's.
constexpr const char* kTaskPage = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>每日任务</title>
<style>
  body { margin: 0; padding: 12px; background: #ffffff; color: #222222; font-size: 15px; }
  h1 { font-size: 22px; margin: 0 0 8px 0; color: #28a0ec; }
  p { margin: 0 0 10px 0; line-height: 22px; }
  .box { background: #fff3c4; border: 2px solid #e8a317; border-radius: 6px; padding: 10px; margin: 10px 0; }
  .box b { color: #c0392b; }
  a { color: #1a73e8; }
</style></head>
<body>
<h1>赚赏金任务</h1>
<p id="intro">完成下面的任务就能获得赏金。每天签到、摇一摇、浏览广告都会增加你的余额，邀请好友还能得到额外奖励。</p>
<p id="rule">赏金可以提现到支付宝或者微信，也可以用来充值话费。活动的最终解释权归本平台所有。</p>
<div class="box" id="box">今日已完成 <b>3</b> 个任务，再完成 2 个可得 <b>0.50 元</b>。</div>
<img id="banner" src="img/banner.png" width="120" height="40">
<p><a id="more" href="/h5/lottery?UserId=7&amp;password=pw">去抽奖</a></p>
<script>document.title = "脚本不会运行";</script>
</body></html>)html";

// Target of the task page's link, served at /h5/lottery; its title marks that the link loaded.
constexpr const char* kLotteryPage = R"html(<html><head><title>幸运抽奖</title></head>
<body><h2>抽奖</h2><p>每次抽奖消耗一次机会。</p></body></html>)html";

class WebScreenTest : public AppScreenTest {
protected:
    // The listener is removed before the base teardown so nothing is appended to gLogLines once
    // the test ends.
    void TearDown() override {
        log::setListener(nullptr);
        AppScreenTest::TearDown();
    }

    // Cookies, the HTTP cache and in-memory images are cleared so one test's responses or login
    // cannot answer the next test's requests.
    void SetUp() override {
        AppScreenTest::SetUp();
        listenToLog();
        HttpClient::shared().clearCookies();
        HttpClient::shared().clearCache();
        ImageLoader::shared().clearMemory();
        service.page("/h5/rw", kTaskPage);
        service.page("/h5/lottery", kLotteryPage);
        service.page("/h5/untitled", "<p>没有标题的页面</p>");
        // A solid colour picture whose colour the rendering test compares against the banner's
        // centre pixel.
        service.file("/h5/img/banner.png", Image::solid(Color::rgba(0.2f, 0.7f, 0.3f), {120, 40})->pngData(),
                     "image/png");
    }

    // URL, web view size and mode flags are all set before the view loads, since the tests show
    // that loading the view is what starts the request or logs the missing address.
    template <class T = BaseWebViewController>
    std::shared_ptr<T> makeScreen(const std::string& url, std::uint64_t type = 0) {
        auto screen = ViewController::make<T>();
        screen->setUrlString(url);
        const Rect b = Screen::main().bounds();
        screen->setWebViewSize({b.width, b.height - 64});
        screen->setWebViewType(type);
        return screen;
    }

    // The screen pushed, animated, above a root screen of a navigation controller.
    std::shared_ptr<BaseNavigationController> showPushed(std::shared_ptr<ViewController> screen) {
        // The pushed screen has a root beneath it, so closing or going back can drop the stack to
        // one screen; advance(0.3) lets the animated push finish.
        auto root = ViewController::make();
        root->setTitle("赚赏金");
        auto navigation = ViewController::make<BaseNavigationController>(root);
        window = View::make<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        navigation->push(std::move(screen), true);
        ui.advance(0.3);
        return navigation;
    }

    template <class T>
    bool settle(const std::shared_ptr<T>& screen, int count = 1) {
        // Polls for up to 10 seconds until at least count loads have settled and the web view no
        // longer reports loading; returns false on timeout, which callers turn into a failure with
        // ASSERT_TRUE.
        return runUntil([&] { return screen->settled >= count && !screen->webViewController()->isLoading(); }, 10);
    }

    bool settleWeb(WebView& web) {
        return runUntil([&] { return !web.isLoading(); }, 10);
    }

    // Taps the centre of a page element through the window.
    bool tapElement(WebView& web, const std::string& selector) {
        // Returns false when the selector matches no element, so a missing element fails the
        // caller's ASSERT_TRUE instead of tapping elsewhere.
        auto frame = web.frameOfElement(selector);
        if (!frame) return false;
        // Content coordinates are the web view's own (its bounds move with the offset).
        return ui.tapAt(web.convertToWindow(frame->center()));
    }

    // Turns a bar item row into one string so whole rows compare at once: a fixed space becomes
    // space(width), a custom view its displayed text or, when it has subviews and no text of its
    // own, its subviews' texts joined by "|". For example a -10 space followed by a view holding
    // the back and close buttons gives "space(-10) 返回|关闭".
    static std::string describe(const NavigationItem::Items& items) {
        std::string out;
        for (const auto& item : items) {
            if (!out.empty()) out += " ";
            if (item->isFixedSpace()) {
                out += "space(" + std::to_string(int(item->width())) + ")";
            } else if (const auto& v = item->customView()) {
                std::string texts;
                auto add = [&](const View& view) {
                    if (!texts.empty()) texts += "|";
                    texts += view.displayedText();
                };
                if (v->subviews().empty() || !v->displayedText().empty())
                    add(*v);
                else
                    for (const auto& sub : v->subviews()) add(*sub);
                out += texts;
            }
        }
        return out;
    }

    // Counts pixels whose red, green and blue sum is below 1.2 inside a rect given in points,
    // scaled to pixels by the image scale; at scale 2 a rect 10 points wide spans 20 pixel
    // columns.
    static int darkPixels(const Image& image, const Rect& points) {
        const double s = image.scale();
        int n = 0;
        for (int y = int(points.y * s); y < int(points.maxY() * s); ++y)
            for (int x = int(points.x * s); x < int(points.maxX() * s); ++x) {
                Color c = image.pixel(x, y);
                if (c.red + c.green + c.blue < 1.2f) ++n;
            }
        return n;
    }
    // Pixels that are not white.
    static int inkPixels(const Image& image, const Rect& points) {
        // Same walk as darkPixels with a bound of 2.7, so light greys count as well while pure
        // white, which sums to 3, does not.
        const double s = image.scale();
        int n = 0;
        for (int y = int(points.y * s); y < int(points.maxY() * s); ++y)
            for (int x = int(points.x * s); x < int(points.maxX() * s); ++x) {
                Color c = image.pixel(x, y);
                if (c.red + c.green + c.blue < 2.7f) ++n;
            }
        return n;
    }
    // Takes a point in screen points and maps it to the image's pixel grid by scaling and
    // truncating.
    static Color pixelAt(const Image& image, Point screenPoint) {
        return image.pixel(int(screenPoint.x * image.scale()), int(screenPoint.y * image.scale()));
    }

    ServiceDouble service;
    std::shared_ptr<Window> window;
};

TEST_F(WebScreenTest, LeftAndRightItemsFollowTheModeFlags) {
    struct Case {
        std::uint64_t type;
        std::string left, right;
    };
    // Each case gives the left and right rows for one flag set: root beats close-only, back-only
    // beats close-only, QuietNoUrl alone changes nothing in the bars, and close-only combined with
    // QuietNoUrl shows both buttons because the value is then not close-only alone.
    const Case cases[] = {
        {0, "space(-10) 返回|关闭", ""},
        {BaseWebViewTypeRoot, "", ""},
        {BaseWebViewTypeBackOnly, "space(-10) 返回", ""},
        {BaseWebViewTypeCloseOnly, "space(-10) 关闭", ""},
        {BaseWebViewTypeQuietNoUrl, "space(-10) 返回|关闭", ""},
        {BaseWebViewTypeRefresh, "space(-10) 返回|关闭", "space(-10) 刷新"},
        {BaseWebViewTypeRoot | BaseWebViewTypeRefresh, "", "space(-10) 刷新"},
        {BaseWebViewTypeBackOnly | BaseWebViewTypeRefresh, "space(-10) 返回", "space(-10) 刷新"},
        {BaseWebViewTypeRoot | BaseWebViewTypeCloseOnly, "", ""},                 // root wins
        {BaseWebViewTypeBackOnly | BaseWebViewTypeCloseOnly, "space(-10) 返回", ""},  // back only wins
        {BaseWebViewTypeCloseOnly | BaseWebViewTypeQuietNoUrl, "space(-10) 返回|关闭", ""},  // not exactly 0x100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        auto screen = makeScreen("", c.type | BaseWebViewTypeQuietNoUrl);
        // The flags given at construction are overwritten before view(), so only the case's own
        // flags decide the bar items built when the view loads.
        screen->setWebViewType(c.type);
        screen->view();
        EXPECT_EQ(describe(screen->navigationItem().leftBarButtonItems()), c.left);
        EXPECT_EQ(describe(screen->navigationItem().rightBarButtonItems()), c.right);
    }
}

TEST_F(WebScreenTest, BackAndCloseSitSideBySideInOneHundredPoints) {
    auto screen = makeScreen("");
    screen->view();
    const auto& items = screen->navigationItem().leftBarButtonItems();
    ASSERT_EQ(items.size(), 2u);
    // The fixed space comes first; the 100 by 25 custom view holds the 60-wide back button at x 0
    // and the 50-wide close button at x 50, so the two overlap by 10 points.
    EXPECT_EQ(items[0]->width(), -10);
    const auto& both = items[1]->customView();
    ASSERT_TRUE(both);
    EXPECT_EQ(both->frame(), (Rect{0, 0, 100, 25}));
    EXPECT_EQ(screen->backButton()->frame(), (Rect{0, 0, 60, 25}));
    EXPECT_EQ(screen->closeButton()->frame(), (Rect{50, 0, 50, 25}));
    EXPECT_EQ(screen->backButton().get(), screen->backButton().get()) << "made once";
}

TEST_F(WebScreenTest, TitleFollowsLoadFinishAndFailure) {
    // A ServiceDouble created and destroyed at once leaves a port with nothing listening, so
    // requests to it fail.
    const int closedPort = [] {
        ServiceDouble gone;
        return gone.port();
    }();
    struct Case {
        const char* name;
        std::string url;
        std::string callerTitle, forceTitle;
        std::vector<std::string> titles;
        bool placeholder;
    };
    // In each case the first recorded title is the loading text from the start event. After a
    // finish, a forced title beats the page's title element, that beats the caller's title, and
    // that beats the default; a failure shows the failure title and adds the refresh placeholder,
    // which no successful case has.
    const Case cases[] = {
        {"page title", service.baseUrl() + "/h5/rw", "", "", {"加载中...", "每日任务"}, false},
        {"forced title", service.baseUrl() + "/h5/rw", "帮助", "积分兑换记录", {"加载中...", "积分兑换记录"}, false},
        {"no page title: the caller's", service.baseUrl() + "/h5/untitled", "帮助", "", {"加载中...", "帮助"}, false},
        {"no title at all", service.baseUrl() + "/h5/untitled", "", "", {"加载中...", "加载完成"}, false},
        {"unreachable", "http://127.0.0.1:" + std::to_string(closedPort) + "/h5/rw", "帮助", "",
         {"加载中...", "加载失败"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = makeScreen<TitleJournal>(c.url);
        screen->setTitle(c.callerTitle);
        screen->setForceTitle(c.forceTitle);
        screen->view();
        // tempTitle still holds the caller's title once the view has loaded, even though load
        // events go on to change title().
        EXPECT_EQ(screen->tempTitle(), c.callerTitle);
        ASSERT_TRUE(settle(screen));
        EXPECT_EQ(screen->titles, c.titles);
        EXPECT_EQ(screen->view()->viewWithTag(UIViewHelper::kRefreshViewTag) != nullptr, c.placeholder);
    }
}

TEST_F(WebScreenTest, WithoutAnAddressNothingLoads) {
    struct Case {
        std::string forceTitle;
        std::uint64_t type;
        std::string title;
        bool logged;
    };
    // With no address nothing is requested and no load event fires; the title is the forced title
    // if set, else the failure text, and the missing-address line is logged unless QuietNoUrl is
    // set.
    const Case cases[] = {
        {"", 0, "加载失败", true},
        {"关于我们", 0, "关于我们", true},
        {"", BaseWebViewTypeQuietNoUrl, "加载失败", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Log and request counts are taken first so only what this case adds is checked.
        const size_t before = logLines().size();
        const size_t requests = service.requests().size();
        auto screen = makeScreen<TitleJournal>("", c.type);
        screen->setForceTitle(c.forceTitle);
        screen->view();
        // The condition never holds, so this just runs the loop for 0.2 seconds, giving any stray
        // load time to show up.
        runUntil([] { return false; }, 0.2);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_TRUE(screen->titles.empty()) << "no load started";
        EXPECT_EQ(service.requests().size(), requests);
        const auto lines = logLines();
        const bool logged =
            std::find(lines.begin() + long(before), lines.end(), "请提供相关连接地址") != lines.end();
        EXPECT_EQ(logged, c.logged);
    }
}

TEST_F(WebScreenTest, AddressesAreEscapedUnlessToldNotTo) {
    service.page("/h5/帮助 中心", "<title>帮助中心</title>");
    struct Case {
        std::string url;
        bool noEscape;
        std::string lastUrl;
    };
    const std::string base = service.baseUrl();
    // Spaces and Chinese characters are percent-encoded, and an existing %E5 has its percent sign
    // encoded again to %25E5, unless setNotNeedEnCodeUrl(true) passes the address through
    // unchanged.
    const Case cases[] = {
        {base + "/h5/帮助 中心?name=张三", false,
         base + "/h5/%E5%B8%AE%E5%8A%A9%20%E4%B8%AD%E5%BF%83?name=%E5%BC%A0%E4%B8%89"},
        {base + "/h5/rw?a=%E5", false, base + "/h5/rw?a=%25E5"},  // escaped again
        {base + "/h5/rw?a=%E5", true, base + "/h5/rw?a=%E5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto screen = makeScreen<TitleJournal>(c.url);
        screen->setNotNeedEnCodeUrl(c.noEscape);
        screen->view();
        // lastUrl is already set when view() returns, before the load settles.
        EXPECT_EQ(screen->lastUrl(), c.lastUrl);
        ASSERT_TRUE(settle(screen));
    }
    // The escaped Chinese address reached its page.
    auto screen = makeScreen<TitleJournal>(base + "/h5/帮助 中心");
    screen->view();
    ASSERT_TRUE(settle(screen));
    EXPECT_EQ(screen->title(), "帮助中心");
}

TEST_F(WebScreenTest, TheRenderedPageShowsTextBoxAndPictureAndItsLinkLoadsInPlace) {
    auto screen = makeScreen<TitleJournal>(service.baseUrl() + "/h5/rw?UserId=7&SellerID=2&password=pw&OS=IOS");
    auto navigation = showPushed(screen);
    ASSERT_TRUE(settle(screen));
    WebView& web = *screen->webViewController();
    window->layoutIfNeeded();
    EXPECT_EQ(navigation->navigationBar().titleView()->displayedText(), "每日任务");
    EXPECT_EQ(web.pictureCount(), 1u);

    const std::string path = ui.snapshot("web_page_screen");
    EXPECT_FALSE(path.empty());
    auto image = ui.screenImage();
    ASSERT_TRUE(image);

    // The box: its yellow background inside, the orange border at its edge.
    auto box = web.frameOfElement("#box");
    ASSERT_TRUE(box.has_value());
    // Six points in from the box's left edge lies the yellow fill; one point in lies inside the
    // 2-pixel orange border from the page's CSS, so a looser 0.1 tolerance is used there.
    const Point boxInside = web.convertToWindow({box->x + 6, box->midY()});
    EXPECT_TRUE(colorNear(pixelAt(*image, boxInside), Color::rgba(1, 0xf3 / 255.f, 0xc4 / 255.f)));
    const Point boxEdge = web.convertToWindow({box->x + 1, box->midY()});
    EXPECT_TRUE(colorNear(pixelAt(*image, boxEdge), Color::rgba(0xe8 / 255.f, 0xa3 / 255.f, 0x17 / 255.f), 0.1f));
    // Chinese text in the paragraph area, and it wraps over several lines.
    auto intro = web.frameOfElement("#intro");
    ASSERT_TRUE(intro.has_value());
    // At least 44 points is two lines of the 22-pixel line height set in the page's CSS, so the
    // paragraph wrapped.
    EXPECT_GE(intro->height, 44);
    const Point introTop = web.convertToWindow({intro->x, intro->y});
    EXPECT_GT(darkPixels(*image, {introTop.x, introTop.y, intro->width, intro->height}), 400);
    // A 2-point strip ending one point above the paragraph must hold no dark pixels, so the text
    // sits inside its frame.
    EXPECT_EQ(darkPixels(*image, {introTop.x, introTop.y - 3, intro->width, 2}), 0) << "nothing above the text";
    // The picture.
    auto banner = web.frameOfElement("#banner");
    ASSERT_TRUE(banner.has_value());
    EXPECT_TRUE(colorNear(pixelAt(*image, web.convertToWindow({banner->midX(), banner->midY()})),
                          Color::rgba(0.2f, 0.7f, 0.3f)));

    // The link loads the next page in the same screen; back returns to the first.
    screen->titles.clear();
    ASSERT_TRUE(tapElement(web, "#more"));
    ASSERT_TRUE(settle(screen, 2));
    EXPECT_EQ(screen->titles, (std::vector<std::string>{"加载中...", "幸运抽奖"}));
    EXPECT_EQ(service.requests().back().path, "/h5/lottery");
    EXPECT_TRUE(web.canGoBack());

    // The first back tap goes back in the page history while the screen stays pushed; once the
    // page cannot go back, the next tap pops the screen.
    ASSERT_TRUE(ui.tap("返回"));
    ASSERT_TRUE(settle(screen, 3));
    EXPECT_EQ(screen->title(), "每日任务");
    EXPECT_FALSE(web.canGoBack());
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "back went back in the page";

    ASSERT_TRUE(ui.tap("返回"));
    ui.advance(0.3);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "no page left: the screen closes";
}

TEST_F(WebScreenTest, FailurePlaceholderReloadsOnTapAndGoesWhenALoadFinishes) {
    // The first request finds no page; the second finds it.
    service.file("/h5/help", "", "application/octet-stream");
    auto screen = makeScreen<TitleJournal>(service.baseUrl() + "/h5/help");
    auto navigation = showPushed(screen);
    ASSERT_TRUE(settle(screen));
    EXPECT_EQ(screen->title(), "加载失败");
    View* cover = screen->view()->viewWithTag(UIViewHelper::kRefreshViewTag);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->frame(), screen->view()->bounds());
    EXPECT_NE(ui.find("加载失败，点击刷新"), nullptr);

    window->layoutIfNeeded();
    EXPECT_FALSE(ui.snapshot("web_page_failure").empty());
    auto image = ui.screenImage();
    // Middle is the view's vertical centre at x 160 in window coordinates. The samples expect the
    // white cover to the left, the icon in the 80 points ending 20 above the middle, nothing in a
    // band from 140 to 110 above, and text in the 30 points below.
    const Point middle = screen->view()->convertToWindow({160, screen->view()->bounds().height / 2});
    EXPECT_TRUE(colorNear(pixelAt(*image, {20, middle.y - 5}), Color::whiteColor())) << "the white cover";
    EXPECT_GT(inkPixels(*image, {120, middle.y - 100, 80, 80}), 200) << "the icon above the middle";
    EXPECT_EQ(inkPixels(*image, {0, middle.y - 140, 320, 30}), 0) << "nothing higher up";
    EXPECT_GT(inkPixels(*image, {80, middle.y, 160, 30}), 200) << "the grey text below the middle";
    EXPECT_EQ(navigation->navigationBar().titleView()->displayedText(), "加载失败");

    // A second failure leaves one placeholder.
    screen->reFreshWebview();
    ASSERT_TRUE(settle(screen, 2));
    int covers = 0;
    // A reload that fails again must leave exactly one subview carrying the refresh tag.
    for (const auto& sub : screen->view()->subviews()) covers += sub->tag() == UIViewHelper::kRefreshViewTag;
    EXPECT_EQ(covers, 1);

    service.page("/h5/help", "<title>帮助</title><p>帮助内容</p>");
    // Tapping the placeholder reloads; on success the placeholder is removed and the page's title
    // applies.
    ASSERT_TRUE(ui.tap(screen->view()->viewWithTag(UIViewHelper::kRefreshViewTag)));
    ASSERT_TRUE(settle(screen, 3));
    EXPECT_EQ(screen->title(), "帮助");
    EXPECT_EQ(screen->view()->viewWithTag(UIViewHelper::kRefreshViewTag), nullptr);
}

TEST_F(WebScreenTest, RootModeShowsBackOnlyWhileThePageCanGoBack) {
    // As the root of its navigation controller with refresh set, the screen shows no left items
    // and a refresh item at first; after the link, back appears and refresh goes, and both return
    // once the page goes back.
    auto screen = makeScreen<TitleJournal>(service.baseUrl() + "/h5/rw", BaseWebViewTypeRoot | BaseWebViewTypeRefresh);
    auto navigation = ViewController::make<BaseNavigationController>(screen);
    window = View::make<Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    ASSERT_TRUE(settle(screen));
    WebView& web = *screen->webViewController();
    EXPECT_EQ(describe(screen->navigationItem().leftBarButtonItems()), "");
    EXPECT_EQ(describe(screen->navigationItem().rightBarButtonItems()), "space(-10) 刷新");

    window->layoutIfNeeded();
    ASSERT_TRUE(tapElement(web, "#more"));
    ASSERT_TRUE(settle(screen, 2));
    EXPECT_EQ(describe(screen->navigationItem().leftBarButtonItems()), "space(-10) 返回");
    EXPECT_EQ(describe(screen->navigationItem().rightBarButtonItems()), "");

    ASSERT_TRUE(ui.tap("返回"));
    ASSERT_TRUE(settle(screen, 3));
    EXPECT_EQ(describe(screen->navigationItem().leftBarButtonItems()), "");
    EXPECT_EQ(describe(screen->navigationItem().rightBarButtonItems()), "space(-10) 刷新");

    // The refresh item loads the page again.
    const size_t requests = service.requests().size();
    ASSERT_TRUE(ui.tap("刷新"));
    ASSERT_TRUE(settle(screen, 4));
    EXPECT_EQ(service.requests().size(), requests + 1);
    EXPECT_EQ(service.requests().back().path, "/h5/rw");
}

TEST_F(WebScreenTest, CloseAsksTheDelegateFirst) {
    struct Case {
        bool delegateCloses;
        size_t screensLeft;
    };
    // A delegate returning true keeps the screen pushed and gets no disappear notice; returning
    // false lets the screen pop, and the delegate then hears that it disappeared.
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.delegateCloses);
        auto listener = std::make_shared<CloseListener>(c.delegateCloses);
        auto screen = makeScreen<TitleJournal>(service.baseUrl() + "/h5/rw");
        screen->setBaseWebViewDelegate(listener);
        EXPECT_EQ(screen->baseWebViewDelegate(), listener);
        auto navigation = showPushed(screen);
        ASSERT_TRUE(settle(screen));
        ASSERT_TRUE(ui.tap("关闭"));
        ui.advance(0.3);
        EXPECT_EQ(listener->closes, 1);
        EXPECT_EQ(navigation->viewControllers().size(), c.screensLeft);
        EXPECT_EQ(listener->disappeared, c.delegateCloses ? 0 : 1);
        window->setHidden(true);
    }
}

// The screen does not keep its delegate alive: once the only shared_ptr leaves scope the getter
// returns null, and closing falls back to the screen popping itself.
TEST_F(WebScreenTest, ADelegateThatWentAwayIsForgotten) {
    auto screen = makeScreen<TitleJournal>(service.baseUrl() + "/h5/rw");
    {
        auto listener = std::make_shared<CloseListener>(true);
        screen->setBaseWebViewDelegate(listener);
    }
    EXPECT_EQ(screen->baseWebViewDelegate(), nullptr);
    auto navigation = showPushed(screen);
    ASSERT_TRUE(settle(screen));
    ASSERT_TRUE(ui.tap("关闭"));
    ui.advance(0.3);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the screen closes itself";
}

TEST_F(WebScreenTest, APresentedScreenDismissesWhenClosed) {
    auto root = ViewController::make();
    window = View::make<Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto screen = makeScreen<TitleJournal>(service.baseUrl() + "/h5/rw");
    // When the screen is the root of a presented navigation controller, close dismisses that
    // presentation; advance(0.5) covers the dismissal.
    root->present(ViewController::make<BaseNavigationController>(screen), false);
    ASSERT_TRUE(settle(screen));
    ASSERT_TRUE(ui.tap("关闭"));
    ui.advance(0.5);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(WebScreenTest, ReleasingTheScreenClearsTheCookiesUnlessAskedToKeepThem) {
    // CookieSite's /login sets a session cookie and /whoami reports it as its page title, so a
    // separate WebView probing after the screen is released sees the cookie only when
    // setIsSaveCookie(true) was used.
    CookieSite site;
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // Clearing at the start of each round keeps the first round's cookie from deciding the
        // second round's result.
        HttpClient::shared().clearCookies();
        {
            auto screen = makeScreen<TitleJournal>(site.url("/login"));
            screen->setIsSaveCookie(keep);
            screen->view();
            ASSERT_TRUE(settle(screen));
        }
        auto probe = View::make<WebView>(Rect{0, 0, 320, 480});
        probe->loadUrl(site.url("/whoami"));
        ASSERT_TRUE(settleWeb(*probe));
        EXPECT_EQ(probe->pageTitle(), keep ? "sid=s3cret" : "nobody");
    }
}

// With load type 1, setting the address after the view has loaded starts the load at once; before
// that, the empty quiet address leaves the failure title.
TEST_F(WebScreenTest, LoadTypeOneLoadsWhenTheAddressIsSet) {
    auto screen = makeScreen<TitleJournal>("");
    screen->setWebViewType(BaseWebViewTypeQuietNoUrl);
    screen->view();
    EXPECT_EQ(screen->title(), "加载失败");
    screen->setLoadType(1);
    screen->setUrlString(service.baseUrl() + "/h5/lottery");
    ASSERT_TRUE(settle(screen));
    EXPECT_EQ(screen->title(), "幸运抽奖");
}

TEST_F(WebScreenTest, FailuresAreLoggedWithoutTheUserQuery) {
    const int closedPort = [] {
        ServiceDouble gone;
        return gone.port();
    }();
    const size_t before = logLines().size();
    auto screen = makeScreen<TitleJournal>("http://127.0.0.1:" + std::to_string(closedPort) +
                                           "/h5/rw?UserId=7&SellerID=2&password=pw-secret&OS=IOS");
    screen->view();
    ASSERT_TRUE(settle(screen));
    const auto lines = logLines();
    bool namedThePage = false;
    // Every line written since the start is checked: none may contain the query's values or the
    // UserId key, yet at least one must name the path, so the query is left out while the address
    // is still reported.
    for (size_t i = before; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("pw-secret"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("UserId"), std::string::npos) << lines[i];
        namedThePage |= lines[i].find("/h5/rw") != std::string::npos;
    }
    EXPECT_TRUE(namedThePage);
}

} // namespace
} // namespace vk::test
