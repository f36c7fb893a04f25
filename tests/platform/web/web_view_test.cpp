/*
 * Drives a WebView against a local ServiceDouble and checks what the view's delegate records,
 * along with its title, history, scrolling and rendered pixels. WebViewTest gives each test a
 * fresh 320 x 480 view with cookies, cache and image memory cleared, and serves two pages. load
 * and settle wait in real time for the delegate to report settled and the view to stop loading.
 * show must come before tapElement, so that taps find the view by hit testing. WebRenderTest adds
 * rendering and pixel comparison, and the last tests call WebPageLoader and WebHistory directly
 * without a view.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebHistory.h"
#include "platform/web/WebPageLoader.h"
#include "support/ColorMatch.h"
#include "support/ServiceDouble.h"
#include "support/UiDriver.h"
#include "support/WebTestSupport.h"

namespace vk::test {
namespace {

// The title has extra spaces and a line break, and the view reports it collapsed as "第一页 标题". Its
// script would change the title, but the checks show the script never runs. The link carries a
// query so the tests can tell the address shown from the path requested.
constexpr const char* kFirstPage = R"(<html><head><title>  第一页
  标题 </title><script>document.title = "changed";</script></head>
<body><h1>欢迎</h1><p><a id="next" href="/h5/second?UserId=7">下一页</a></p></body></html>)";
// Three links that are no web addresses: a bare fragment, a javascript: address and a file:
// address. Tapping them must load nothing.
constexpr const char* kSecondPage = R"html(<html><head><title>第二页</title></head>
<body><p>第二页的内容</p><a id="top" href="#">顶部</a> <a id="js" href="javascript:alert(1)">脚本</a>
<a id="file" href="file:///etc/passwd">文件</a></body></html>)html";

class WebViewTest : public UiTest {
protected:
    // Cookies, the HTTP cache and image memory are shared by the whole process, so each is cleared
    // so that one test's login or cached page cannot carry into the next. The delegate is set
    // before any load, so every event is recorded.
    void SetUp() override {
        UiTest::SetUp();
        HttpClient::shared().clearCookies();
        HttpClient::shared().clearCache();
        ImageLoader::shared().clearMemory();
        web = View::make<WebView>(Rect{0, 0, 320, 480});
        events = std::make_shared<WebEvents>();
        web->setDelegate(events);
        service.page("/h5/first", kFirstPage);
        service.page("/h5/second", kSecondPage);
    }

    // Puts the web view on screen so that taps reach it by hit testing.
    void show() {
        // The view goes into a controller inside a key, visible window that is laid out at once.
        // Without this the view is off screen and tapAt finds nothing.
        auto controller = ViewController::make();
        controller->view()->addSubview(web);
        window = View::make<Window>();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }

    // Waits until the load started last has finished or failed.
    // Waits (real time, up to `limit` seconds) until the page has settled.
    bool settle(double limit = 10) {
        // Returns false if the limit passes first. Callers assert on it, so a hang fails the test
        // instead of leaving events from an unfinished load to be read.
        return runUntil([&] { return events->settled() && !web->isLoading(); }, limit);
    }

    bool load(const std::string& url, double limit = 10) {
        // The result says only whether the load settled; a failed load also returns true, and its
        // fail event is recorded.
        web->loadUrl(url);
        return settle(limit);
    }

    // Taps the centre of an element of the page through the window.
    bool tapElement(const std::string& selector) {
        // A selector that matches nothing gives an empty frame, and the tap is then not attempted.
        auto frame = web->frameOfElement(selector);
        if (!frame) return false;
        // Content coordinates are the web view's own (its bounds move with the offset).
        return ui.tapAt(web->convertToWindow(frame->center()));
    }

    ServiceDouble service;
    std::shared_ptr<WebView> web;
    std::shared_ptr<WebEvents> events;
    std::shared_ptr<Window> window;
};

// A first load has nothing to go back to, so canGoBack is false even though a page is shown.
TEST_F(WebViewTest, LoadReportsStartThenFinishWithThePageTitle) {
    ASSERT_TRUE(load(service.baseUrl() + "/h5/first"));
    EXPECT_EQ(events->events, (std::vector<std::string>{"start", "finish:第一页 标题"}));
    EXPECT_EQ(web->currentUrl(), service.baseUrl() + "/h5/first");
    EXPECT_FALSE(web->canGoBack());
    EXPECT_GT(web->documentSize().height, 0);
}

// Only document.title is answered, also with white space and a trailing semicolon around it. Every
// other script, including one reading cookies, answers an empty string.
TEST_F(WebViewTest, ScriptsAnswerOnlyTheDocumentTitle) {
    ASSERT_TRUE(load(service.baseUrl() + "/h5/first"));
    struct Case {
        const char* script;
        const char* answer;
    };
    const Case cases[] = {
        {"document.title", "第一页 标题"},  // the page's own script did not run
        {"  document.title ; ", "第一页 标题"},
        {"document.body.innerHTML", ""},
        {"alert(document.cookie)", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(web->stringByEvaluatingJavaScript(c.script), c.answer);
    }
}

TEST_F(WebViewTest, APageWithoutTitleAnswersEmpty) {
    service.page("/h5/untitled", "<p>没有标题</p>");
    ASSERT_TRUE(load(service.baseUrl() + "/h5/untitled"));
    EXPECT_EQ(web->stringByEvaluatingJavaScript("document.title"), "");
}

TEST_F(WebViewTest, FailuresAreReportedOnceAndKeepThePageShown) {
    ASSERT_TRUE(load(service.baseUrl() + "/h5/first"));
    // The port of a ServiceDouble destroyed as the lambda returns, so a connection to it is
    // refused.
    const int closedPort = [] {
        ServiceDouble gone;
        return gone.port();
    }();
    // A refused connection reports fail:cannotConnect, while a file: address, text that is no
    // address, and an empty string report plain fail. Each gives exactly one start and one fail.
    // The first page stays shown, and no history is added.
    struct Case {
        std::string url;
        std::string event;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/h5/x?password=p", "fail:cannotConnect"},
        {"file:///etc/passwd", "fail"},
        {"not an address", "fail"},
        {"", "fail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Events are cleared per case so that each case's list holds only its own load.
        events->events.clear();
        ASSERT_TRUE(load(c.url));
        advance(0.1);  // nothing more arrives
        EXPECT_EQ(events->events, (std::vector<std::string>{"start", c.event}));
        EXPECT_EQ(web->pageTitle(), "第一页 标题") << "the shown page stays";
        EXPECT_FALSE(web->canGoBack());
    }
}

// A reply of octet-stream type fails instead of being shown.
TEST_F(WebViewTest, AReplyThatIsNotAPageFails) {
    service.file("/data.bin", std::string("\x00\x01", 2), "application/octet-stream");
    ASSERT_TRUE(load(service.baseUrl() + "/data.bin"));
    EXPECT_EQ(events->events, (std::vector<std::string>{"start", "fail"}));
}

// A 404 reply that carries HTML is shown and finishes with its title; it does not fail.
TEST_F(WebViewTest, AnErrorStatusShowsItsPageLikeABrowser) {
    service.file("/missing", "<title>找不到</title>", "text/html", 404);
    ASSERT_TRUE(load(service.baseUrl() + "/missing"));
    EXPECT_EQ(events->events, (std::vector<std::string>{"start", "finish:找不到"}));
}

// The request path must lack the query while currentUrl keeps it. After going back, the second
// page stays ahead, so history holds 2 entries at index 0. Tapping the link again replaces the
// entry ahead, so the size stays 2 and the index becomes 1.
TEST_F(WebViewTest, TappedLinkLoadsInTheSameViewAndBackReturns) {
    show();
    ASSERT_TRUE(load(service.baseUrl() + "/h5/first"));
    ASSERT_TRUE(tapElement("#next"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->pageTitle(), "第二页");
    EXPECT_EQ(web->currentUrl(), service.baseUrl() + "/h5/second?UserId=7");
    EXPECT_TRUE(web->canGoBack());
    EXPECT_EQ(service.requests().back().path, "/h5/second");

    events->events.clear();
    web->goBack();
    ASSERT_TRUE(settle());
    EXPECT_EQ(events->events, (std::vector<std::string>{"start", "finish:第一页 标题"}));
    EXPECT_FALSE(web->canGoBack());
    ASSERT_EQ(web->history().size(), 2u) << "the page gone back from stays ahead";

    // A new link drops the page ahead.
    ASSERT_TRUE(tapElement("#next"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->history().size(), 2u);
    EXPECT_EQ(web->history().index(), 1u);
}

TEST_F(WebViewTest, LinksThatAreNoWebAddressesLoadNothing) {
    show();
    ASSERT_TRUE(load(service.baseUrl() + "/h5/second"));
    const size_t requests = service.requests().size();
    for (const char* selector : {"#top", "#js", "#file"}) {
        SCOPED_TRACE(selector);
        events->events.clear();
        ASSERT_TRUE(tapElement(selector));
        // advance, and then a runUntil whose condition never holds, give any load a tap might have
        // started time to begin before the checks.
        advance(0.5);
        runUntil([] { return false; }, 0.2);
        EXPECT_TRUE(events->events.empty());
        EXPECT_FALSE(web->isLoading());
    }
    // No tap sent a request: the count is still the one taken before the taps.
    EXPECT_EQ(service.requests().size(), requests);
    EXPECT_EQ(web->pageTitle(), "第二页");
}

// Both loads report start, but only the newer one finishes. After stopLoading only start arrives,
// loading ends, and the page shown before stays.
TEST_F(WebViewTest, ANewerLoadOrStopSilencesTheOneInProgress) {
    service.page("/h5/slow", "<title>慢</title>");
    web->loadUrl(service.baseUrl() + "/h5/slow");
    web->loadUrl(service.baseUrl() + "/h5/first");
    ASSERT_TRUE(settle());
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(events->events, (std::vector<std::string>{"start", "start", "finish:第一页 标题"}));

    events->events.clear();
    web->loadUrl(service.baseUrl() + "/h5/second");
    web->stopLoading();
    runUntil([] { return false; }, 0.5);
    EXPECT_EQ(events->events, (std::vector<std::string>{"start"}));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->pageTitle(), "第一页 标题");
}

// The service's page changes after the first load, so the new title proves the reload fetched it
// again rather than using a cached copy. History stays at one entry.
TEST_F(WebViewTest, ReloadAsksTheServerAgainAndKeepsHistory) {
    ASSERT_TRUE(load(service.baseUrl() + "/h5/first"));
    service.page("/h5/first", "<title>新版</title>");
    events->events.clear();
    web->reload();
    ASSERT_TRUE(settle());
    EXPECT_EQ(events->events, (std::vector<std::string>{"start", "finish:新版"}));
    EXPECT_EQ(web->history().size(), 1u);
}

// The whoami page puts its cookie in its title. After login the view sends the session cookie, and
// clearing the shared HttpClient's cookies logs the view out as well.
TEST_F(WebViewTest, ThePagesShareTheAppCookieStore) {
    CookieSite site;
    ASSERT_TRUE(load(site.url("/whoami")));
    EXPECT_EQ(web->pageTitle(), "nobody");
    ASSERT_TRUE(load(site.url("/login")));
    ASSERT_TRUE(load(site.url("/whoami")));
    EXPECT_EQ(web->pageTitle(), "sid=s3cret");

    HttpClient::shared().clearCookies();
    ASSERT_TRUE(load(site.url("/whoami")));
    EXPECT_EQ(web->pageTitle(), "nobody");
}

// The relative stylesheet href resolves against the base address given, so /h5/css/site.css is
// requested, and currentUrl is that base.
TEST_F(WebViewTest, HtmlStringsLoadWithTheirBaseAddress) {
    service.file("/h5/css/site.css", ".note { color: #ff0000; }", "text/css");
    web->loadHTMLString(R"(<link rel="stylesheet" href="css/site.css"><title>本地</title><p class="note">字</p>)",
                        service.baseUrl() + "/h5/");
    ASSERT_TRUE(settle());
    EXPECT_EQ(events->events, (std::vector<std::string>{"start", "finish:本地"}));
    EXPECT_EQ(web->currentUrl(), service.baseUrl() + "/h5/");
    EXPECT_EQ(service.requests().back().path, "/h5/css/site.css");
}

// Pixels of the view drawn at one pixel per point (or as many as asked).
class WebRenderTest : public WebViewTest {
protected:
    std::shared_ptr<Image> render(double scale = 1) {
        // Laying out first makes a frame change set just before show up in the render.
        web->layoutIfNeeded();
        return Renderer::renderView(*web, scale);
    }
    // Whether a picture is the same as the rows of `expected` from
    // `expectedTop` on, pixel for pixel within rounding; a failure tells how
    // many pixels differ and where the first is.
    static ::testing::AssertionResult samePixels(const Image& actual, const Image& expected, int expectedTop = 0) {
        // Widths must match, and expected must hold every row of actual starting at expectedTop.
        if (actual.pixelWidth() != expected.pixelWidth() ||
            actual.pixelHeight() + expectedTop > expected.pixelHeight())
            return ::testing::AssertionFailure() << "sizes differ";
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < actual.pixelHeight(); ++y)
            for (int x = 0; x < actual.pixelWidth(); ++x)
                if (!colorNear(actual.pixel(x, y), expected.pixel(x, y + expectedTop)) && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        if (differing == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differing << " pixels differ, the first at " << firstX << ","
                                             << firstY;
    }
    // Pixels in the rectangle darker than mid grey.
    static int darkPixels(const Image& image, const Rect& r) {
        int n = 0;
        for (int y = int(r.y); y < int(r.maxY()); ++y)
            for (int x = int(r.x); x < int(r.maxX()); ++x) {
                Color c = image.pixel(x, y);
                // Dark means mostly opaque with red, green and blue summing under 1.5, half of
                // white's 3.
                if (c.alpha > 0.5f && c.red + c.green + c.blue < 1.5f) ++n;
            }
        return n;
    }
};

// The body's 20-point padding puts the box at 20,20. Its width is 320 minus 2 x 20 = 280, and its
// height is 60 plus two 4-point borders = 68. Pixel 160,21 lies in the top border's rows 20 to 23.
// The round box's corner pixel is white because of its 8-point radius.
TEST_F(WebRenderTest, BoxesDrawTheirBackgroundAndBorder) {
    web->loadHTMLString(R"(<body style="margin:0; padding:20px">
<div id="box" style="height:60px; background:#3366cc; border:4px solid #ff0000"></div>
<div id="round" style="margin-top:20px; height:40px; background-color:rgb(0,160,0); border-radius:8px"></div></body>)",
                        service.baseUrl() + "/");
    ASSERT_TRUE(settle());
    auto box = web->frameOfElement("#box");
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(*box, (Rect{20, 20, 280, 68}));
    auto image = render();
    EXPECT_TRUE(colorNear(image->pixel(160, 54), Color::rgba(0.2f, 0.4f, 0.8f)));      // inside
    EXPECT_TRUE(colorNear(image->pixel(160, 21), Color::rgba(1, 0, 0)));              // top border
    EXPECT_TRUE(colorNear(image->pixel(21, 54), Color::rgba(1, 0, 0)));               // left border
    EXPECT_TRUE(colorNear(image->pixel(10, 54), Color::whiteColor()));                // the margin shows the canvas
    auto round = web->frameOfElement("#round");
    ASSERT_TRUE(round.has_value());
    EXPECT_TRUE(colorNear(image->pixel(160, int(round->midY())), Color::rgba(0, 160 / 255.f, 0)));
    EXPECT_TRUE(colorNear(image->pixel(int(round->x), int(round->y)), Color::whiteColor())) << "rounded corner";
}

TEST_F(WebRenderTest, ChineseParagraphsWrapWithinTheWidth) {
    // The view is narrowed to 200 points, so the paragraph has no spaces to break at and must wrap
    // between characters.
    web->setFrame({0, 0, 200, 400});
    web->loadHTMLString(R"(<body style="margin:0"><p id="p" style="margin:0; font-size:16px">)"
                        R"(这是一段很长的中文段落，没有任何空格，它必须在视图的宽度之内换行显示，才能让人读完。</p></body>)",
                        service.baseUrl() + "/");
    ASSERT_TRUE(settle());
    auto p = web->frameOfElement("#p");
    ASSERT_TRUE(p.has_value());
    EXPECT_LE(p->width, 200);
    EXPECT_GE(p->height, 16 * 3) << "at least three lines";
    auto image = render();
    EXPECT_GT(darkPixels(*image, {0, 0, 200, 16}), 40) << "the first line shows";
    EXPECT_GT(darkPixels(*image, {0, p->maxY() - 18, 200, 18}), 10) << "the last line shows";
}

// The broken picture still counts among the three. dot.png takes its natural 40 x 30 size. The
// 10-point tile repeats across the 30-point band only in its top row, so x 305 is green at 5
// points down and white at 15.
TEST_F(WebRenderTest, PicturesComeThroughTheImageLoader) {
    service.file("/img/dot.png", Image::solid(Color::rgba(0, 0, 1), {40, 30})->pngData(), "image/png");
    service.file("/img/tile.png", Image::solid(Color::rgba(0, 1, 0), {10, 10})->pngData(), "image/png");
    web->loadHTMLString(R"(<body style="margin:0"><img id="pic" src="img/dot.png">
<div id="tiled" style="height:30px; background:url(img/tile.png) repeat-x"></div>
<img id="broken" src="img/none.png" width="20" height="20"></body>)",
                        service.baseUrl() + "/");
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->pictureCount(), 3u);
    auto pic = web->frameOfElement("#pic");
    ASSERT_TRUE(pic.has_value());
    EXPECT_EQ(pic->width, 40);
    EXPECT_EQ(pic->height, 30);
    auto tiled = web->frameOfElement("#tiled");
    ASSERT_TRUE(tiled.has_value());
    auto image = render();
    EXPECT_TRUE(colorNear(image->pixel(20, 15), Color::rgba(0, 0, 1)));
    EXPECT_TRUE(colorNear(image->pixel(305, int(tiled->y) + 5), Color::rgba(0, 1, 0))) << "repeated to the right edge";
    EXPECT_TRUE(colorNear(image->pixel(305, int(tiled->y) + 15), Color::whiteColor())) << "not repeated downwards";
}

TEST_F(WebRenderTest, LinkedStyleSheetsApply) {
    service.file("/h5/site.css", "#box { height: 50px; background: #00cc00 }", "text/css");
    service.page("/h5/styled", R"(<link rel="stylesheet" href="site.css"><body style="margin:0"><div id="box"></div>)");
    // The sheet is linked by a relative href, resolving to /h5/site.css next to the page. #00cc00
    // reads as 0.8 green at 100,25, inside the 50-point box.
    ASSERT_TRUE(load(service.baseUrl() + "/h5/styled"));
    auto image = render();
    EXPECT_TRUE(colorNear(image->pixel(100, 25), Color::rgba(0, 0.8f, 0)));
}

// 60 paragraphs of 40 points come to 2400 points, and the link adds more below them. The width
// stays 320, with no sideways scrolling. A 300-point upward drag must scroll more than 250 points
// without passing the maximum.
TEST_F(WebRenderTest, LongPagesScrollVertically) {
    show();
    std::string html = "<body style='margin:0'>";
    for (int i = 0; i < 60; ++i) html += "<p style='margin:0;height:40px'>第" + std::to_string(i) + "行</p>";
    html += "<a id='end' href='/h5/first'>最后</a></body>";
    web->loadHTMLString(html, service.baseUrl() + "/");
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->contentSize().width, 320);
    EXPECT_GT(web->contentSize().height, 2400);
    EXPECT_FALSE(web->canScrollHorizontally());
    ASSERT_TRUE(ui.drag({160, 400}, {160, 100}, 10, 0.3));
    ui.advance(2);
    EXPECT_GT(web->contentOffset().y, 250);
    EXPECT_LE(web->contentOffset().y, web->maximumContentOffset().y);

    // A link scrolled into view is tapped where it shows now.
    web->setContentOffset(web->maximumContentOffset());
    // Element frames are in page coordinates, so the link lies past 2400 however far the page is
    // scrolled.
    auto end = web->frameOfElement("#end");
    ASSERT_TRUE(end.has_value());
    EXPECT_GE(end->y, 2400);
    ASSERT_TRUE(tapElement("#end"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->pageTitle(), "第一页 标题");
    // Loading a new page by the tap resets the offset to its minimum.
    EXPECT_EQ(web->contentOffset().y, web->minimumContentOffset().y) << "a new page starts at its top";
}

// One section of a service page: text in two scripts with a link and a
// highlighted word, a box with a rounded border, lists of each marker, a
// box that cuts its content, a striped picture band and a table. Each
// section starts below a border of its own, so copies of it lie alike.
std::string pageSection(int index) {
    // Only the id differs between sections, so two sections look alike at the same distance below
    // their tops.
    return "<div class='section' id='s" + std::to_string(index) + R"('><h1>赚赏金任务</h1>
<p>完成下面的任务就能获得赏金，每天签到、摇一摇都会增加余额。<a href="/h5/invite">Invite friends</a> to earn
<span class="mark">更多</span> rewards.</p>
<div class="box">今日已完成 <b>3</b> 个任务，再完成 2 个可得 <u>0.50 元</u>。</div>
<ul><li>圆点</li><li style="list-style-type:circle">圆圈</li><li style="list-style-type:square">方块</li></ul>
<ol><li>第一步</li><li>第二步</li></ol>
<div class="cut"><p>这一行显示。</p><p>这一行被裁掉。</p></div>
<div class="stripes"></div>
<table><tr><td>2024-05-01</td><td>签到奖励</td><td>+0.10</td></tr>
<tr><td>2024-05-02</td><td>分享奖励</td><td>+0.50</td></tr></table></div>)";
}

// A page of `count` sections.
std::string pageOfSections(int count) {
    // The stripes rule uses the absolute path /img/stripes.png, so a test must serve that picture.
    // .cut is 24 points tall with 20-point lines, so only its first line shows.
    std::string html = R"(<html><head><style>
body { margin: 0; padding: 12px; font-size: 15px; color: #222; background: #f6f6f6; }
h1 { font-size: 22px; color: #28a0ec; }
.section { border-top: 1px solid #cccccc; }
.mark { background: #ffe08a; }
.box { background: #fff3c4; border: 2px solid #e8a317; border-radius: 6px; padding: 10px; }
.cut { height: 24px; overflow: hidden; border: 1px solid #999999; }
.cut p { margin: 0; line-height: 20px; }
.stripes { height: 16px; margin-top: 8px; background: url(/img/stripes.png) repeat-x; }
td { border-bottom: 1px solid #dddddd; padding: 4px; }
</style></head><body>)";
    for (int i = 0; i < count; ++i) html += pageSection(i);
    return html + "</body></html>";
}

// A 10 x 4 picture, red on its left half and blue on its right, so that a
// band of it shows where its tiles start.
std::string stripesPng() {
    // Red fills the left five columns and blue the right five, across all four rows.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
    cairo_rectangle(cr, 0, 0, 5, 4);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.9);
    cairo_rectangle(cr, 5, 0, 5, 4);
    cairo_fill(cr);
    cairo_destroy(cr);
    return Image::fromSurface(surface, 1)->pngData();
}

// The short page is rendered whole at 2 pixels a point. Each screen of the long page must match
// the rows of that render starting at (first->y + below) x 2, so drawing more than 15,000 points
// down matches drawing near the top. Offsets 37 and 250 start in the middle of a section's
// content.
TEST_F(WebRenderTest, AScrolledLongPageDrawsLikeTheSameContentAtTheTopOfAShortPage) {
    service.file("/img/stripes.png", stripesPng(), "image/png");
    // A short page shown whole, in a view as tall as the page.
    web->loadHTMLString(pageOfSections(3), service.baseUrl() + "/");
    ASSERT_TRUE(settle());
    auto first = web->frameOfElement("#s0");
    ASSERT_TRUE(first.has_value());
    const double screen = web->bounds().height;
    const double pageHeight = std::ceil(web->documentSize().height);
    // The last window compared must lie inside the whole render: 250 points below the first
    // section, plus a screen.
    ASSERT_GT(pageHeight, first->y + 250 + screen);
    web->setFrame({0, 0, 320, pageHeight});
    auto whole = render(2);

    // A screen of a page 100 sections long, from points below the top of its
    // 50th section, shows what the short page shows below its first.
    web->setFrame({0, 0, 320, screen});
    web->loadHTMLString(pageOfSections(100), service.baseUrl() + "/");
    ASSERT_TRUE(settle());
    auto middle = web->frameOfElement("#s50");
    ASSERT_TRUE(middle.has_value());
    ASSERT_GT(middle->y, 50 * 300) << "the page is long";
    for (const double below : {0.0, 37.0, 250.0}) {
        SCOPED_TRACE(::testing::Message() << below << " points below the section's top");
        web->setContentOffset({0, middle->y + below});
        auto image = render(2);
        // The start row is truncated to a whole pixel, as in (first->y + 37) x 2.
        EXPECT_TRUE(samePixels(*image, *whole, int((first->y + below) * 2)));
        if (below == 0) {
            // The first screen is written to the gallery directory as a picture for people to look
            // at.
            std::filesystem::create_directories(UiDriver::galleryDir());
            EXPECT_TRUE(image->writePng((UiDriver::galleryDir() / "web_long_page_middle.png").string()));
        }
    }
    // The stripes show their colours where their tiles start, and a page
    // drawn before scrolling draws again where it is scrolled to.
    web->setContentOffset({0, web->frameOfElement("#s50 .stripes")->y});
    auto image = render(1);
    EXPECT_TRUE(colorNear(image->pixel(14, 2), Color::rgba(0.9f, 0.1f, 0.1f))) << "the first tile's left half";
    EXPECT_TRUE(colorNear(image->pixel(19, 2), Color::rgba(0.1f, 0.2f, 0.9f))) << "its right half";
}

TEST_F(WebRenderTest, AResizedPageDrawsItsNewLayout) {
    service.file("/img/stripes.png", stripesPng(), "image/png");
    web->loadHTMLString(pageOfSections(2), service.baseUrl() + "/");
    ASSERT_TRUE(settle());
    // Rendering at 320 first means that drawing done at the old width exists before the resize.
    render();  // drawn at the first width
    web->setFrame({0, 0, 200, 480});
    auto resized = render();

    auto fresh = View::make<WebView>(Rect{0, 0, 200, 480});
    auto freshEvents = std::make_shared<WebEvents>();
    fresh->setDelegate(freshEvents);
    fresh->loadHTMLString(pageOfSections(2), service.baseUrl() + "/");
    ASSERT_TRUE(runUntil([&] { return freshEvents->settled() && !fresh->isLoading(); }, 10));
    fresh->layoutIfNeeded();
    // The resized view must match a view that was loaded at 200 from the start, so nothing from
    // the 320 layout or its drawing remains.
    EXPECT_TRUE(samePixels(*resized, *Renderer::renderView(*fresh, 1)));
}

TEST_F(WebRenderTest, DeeplyNestedPagesShowCutAtTheNestingBound) {
    // The page must still finish at 1,000, 50,000 and 200,000 nested divs.
    for (size_t depth : {1000, 50000, 200000}) {
        SCOPED_TRACE(depth);
        std::string html = R"(<title>深</title><body style="margin:0">)";
        for (size_t i = 0; i < depth; ++i) html += "<div>";
        html += R"(<span style="font-size:16px">最深处的文字</span>)";
        for (size_t i = 0; i < depth; ++i) html += "</div>";
        html += R"(<p id="end" style="margin:0; height:20px; background:#0000ff"></p>)";
        service.page("/h5/deep", html);
        events->events.clear();
        // A page this deep takes seconds in a sanitizer build on a busy machine.
        ASSERT_TRUE(load(service.baseUrl() + "/h5/deep", 60));
        EXPECT_EQ(events->events, (std::vector<std::string>{"start", "finish:深"}));
        // The end tags closed what was cut: the paragraph after the nest
        // sits at the top level, right below the deep text.
        auto end = web->frameOfElement("#end");
        ASSERT_TRUE(end.has_value());
        // The paragraph starts at x 0 and spans the full 320 points, as only a top-level element
        // can.
        EXPECT_EQ(end->x, 0);
        EXPECT_EQ(end->width, 320);
        EXPECT_GE(end->y, 16);
        auto image = render();
        EXPECT_GT(darkPixels(*image, {0, 0, 320, end->y}), 40) << "the deep text shows";
        EXPECT_TRUE(colorNear(image->pixel(160, int(end->midY())), Color::rgba(0, 0, 1)));
    }
}

TEST_F(WebRenderTest, APageTheParserStillNestsTooDeeplyFails) {
    struct Case {
        int levels;
        const char* event;
    };
    // Inside an SVG description "<div/>" opens an HTML element that stays
    // open: the parser nests deeper than the tags do. Up to the parsed
    // bound the page lays out and draws; beyond it the page fails.
    const Case cases[] = {{900, "finish:深"}, {2000, "fail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        std::string html = "<title>深</title><svg><desc>";
        for (int i = 0; i < c.levels; ++i) html += "<div/>";
        html += "字";
        service.page("/h5/deep", html);
        events->events.clear();
        ASSERT_TRUE(load(service.baseUrl() + "/h5/deep"));
        EXPECT_EQ(events->events, (std::vector<std::string>{"start", c.event}));
        EXPECT_TRUE(render());
    }
}

TEST(WebPageLoaderTest, ElementsNestedBeyondTheBoundLoseTheirTags) {
    struct Case {
        const char* html;
        const char* bounded;
    };
    // With a bound of 2, the third and deeper elements lose their tags but keep their text. In the
    // third case the y that closed the third div ends up right after x, in the second. A p or li
    // closes the open one of its kind, so repeated ones never deepen. Void elements and SVG
    // self-closing tags do not deepen either. A bare < that opens no tag stays as text.
    const Case cases[] = {
        {"<div><div><div>x</div></div></div>", "<div><div>x</div></div>"},
        {"<DIV><div class='a'><b>x</B><i>y</i></div></DIV>t", "<DIV><div class='a'>xy</div></DIV>t"},
        {"<div><div><div><div>x</div></div>y</div></div>z", "<div><div>xy</div></div>z"},
        // Paragraphs and list items end the open one of their kind.
        {"<div><p>a<p>b<p>c</div>", "<div><p>a<p>b<p>c</div>"},
        {"<ul><li>a<li>b<li>c</ul>", "<ul><li>a<li>b<li>c</ul>"},
        // Elements without content, and self-closing ones in SVG, do not nest.
        {"<div><br><img src=a.png><hr/><div>x</div></div>", "<div><br><img src=a.png><hr/><div>x</div></div>"},
        {"<svg><g/><path d='M0 0'/><g>x</g></svg>", "<svg><g/><path d='M0 0'/><g>x</g></svg>"},
        // Tags in attribute values, comments and script text are no tags.
        {R"(<div title="<div><div>"><!-- <div><div> --><span>x</span></div>)",
         R"(<div title="<div><div>"><!-- <div><div> --><span>x</span></div>)"},
        {"<div><script>if (a<b) d('<div><div>')</script><div>x</div></div>",
         "<div><script>if (a<b) d('<div><div>')</script><div>x</div></div>"},
        // A script beyond the bound goes whole.
        {"<div><div><script>alert('<b>')</script>t</div></div>", "<div><div>t</div></div>"},
        {"a < b and <3", "a < b and <3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(WebPageLoader::boundNesting(c.html, 2), c.bounded);
    }
}

TEST(WebPageLoaderTest, AddressesAreLoggedWithoutQueryOrFragment) {
    struct Case {
        const char* url;
        const char* logged;
    };
    // Query and fragment are dropped, and a bare host gets the path "/". A non-ASCII path is kept
    // as it is, an empty string logs "(no address)", and text that is no address is still cut at
    // "?".
    const Case cases[] = {
        {"http://h.example:10080/h5/rw?UserId=7&password=secret", "http://h.example:10080/h5/rw"},
        {"https://h.example/a/b#frag", "https://h.example/a/b"},
        {"http://h.example?password=x", "http://h.example/"},
        {"http://h.example/路径?password=x", "http://h.example/路径"},
        {"", "(no address)"},
        {"no address?password=x", "no address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string logged = WebPageLoader::addressForLog(c.url);
        EXPECT_EQ(logged, c.logged);
        // The value from the query must never appear in the logged text.
        EXPECT_EQ(logged.find("secret"), std::string::npos);
    }
}

TEST(WebPageLoaderTest, LinkedStyleSheetsResolveAgainstTheBase) {
    const std::string html = R"(<head><base href="/static/"><link rel="stylesheet" href="a.css">
<link rel="icon" href="i.png"><link rel="StyleSheet" href="http://other.example/b.css"></head>)";
    // a.css resolves against the base /static/ on the page's host. The rel value StyleSheet
    // matches whatever its case, an icon link is skipped, and an absolute address is kept as it
    // is.
    EXPECT_EQ(WebPageLoader::linkedStyleSheets(html, "http://h.example/h5/page"),
              (std::vector<std::string>{"http://h.example/static/a.css", "http://other.example/b.css"}));
}

TEST(WebHistoryTest, PushDropsThePagesAheadAndKeepsAtMostTheCapacity) {
    WebHistory history;
    EXPECT_FALSE(history.canGoBack());
    EXPECT_EQ(history.current(), nullptr);
    // After a, b and c, two moves back reach a. A third move back does nothing, and pushing d
    // drops b and c, leaving a then d.
    history.push({"a"});
    history.push({"b"});
    history.push({"c"});
    history.moveBack();
    history.moveBack();
    EXPECT_EQ(history.current()->url, "a");
    EXPECT_FALSE(history.canGoBack());
    history.moveBack();  // nothing before the first
    EXPECT_EQ(history.current()->url, "a");
    history.push({"d"});
    EXPECT_EQ(history.size(), 2u);
    EXPECT_EQ(history.previous()->url, "a");

    // Pushing kCapacity + 5 more keeps only the newest kCapacity entries. Current is then the last
    // one pushed, kCapacity + 4.
    for (size_t i = 0; i < WebHistory::kCapacity + 5; ++i) history.push({std::to_string(i)});
    EXPECT_EQ(history.size(), WebHistory::kCapacity);
    EXPECT_EQ(history.current()->url, std::to_string(WebHistory::kCapacity + 4));
}

} // namespace
} // namespace vk::test
