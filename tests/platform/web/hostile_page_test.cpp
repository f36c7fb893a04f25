// Pages within the reply limit that would cost the app a lot of memory to
// lay out whole.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/web/WebPageLoader.h"
#include "support/ColorMatch.h"
#include "support/CostlyPages.h"
#include "support/PeakMemory.h"
#include "support/ServiceDouble.h"
#include "support/UiDriver.h"
#include "support/WebTestSupport.h"

namespace vk::test {
namespace {

class HostilePageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // All pages come from the same service, so the cache is cleared to stop an earlier test's
        // reply from standing in for this one.
        HttpClient::shared().clearCache();
    }
    ServiceDouble service;
};

TEST_F(HostilePageTest, ALargePageShowsItsBeginningWithinBoundedMemory) {
    // The body stays just under the reply limit so it is accepted whole. Each loop stops while a
    // full line would still fit, so the result never exceeds size.
    const size_t size = HttpRequest::kReplyLimit - 4096;
    std::string text;
    text.reserve(size);
    while (text.size() + 40 < size) text += "第一行的文字 words and more words\n";
    std::string html = "<title>长</title><p id=\"first\">开头</p>";
    html.reserve(size);
    while (html.size() + 60 < size) html += "<p>一段文字 with <b>some</b> words</p>\n";
    struct Case {
        const char* name;
        std::string path, body, mimeType, event;
    };
    const std::vector<Case> cases = {
        {"8 MB of text", "/h5/text", text, "text/plain", "finish:"},
        {"8 MB of paragraphs", "/h5/paragraphs", html, "text/html", "finish:长"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.file(c.path, c.body, c.mimeType);
        // Peak growth is the VmHWM figure after the load minus VmRSS before it, and it is only
        // meaningful when resetPeakMemory reports that the peak was reset.
        const bool measured = resetPeakMemory();
        const double before = statusMb("VmRSS:");
        {
            // The view lives only inside this block, so it is destroyed before the peak is read
            // and each case starts without one.
            auto web = View::make<WebView>(Rect{0, 0, 320, 480});
            auto events = std::make_shared<WebEvents>();
            web->setDelegate(events);
            web->loadUrl(service.baseUrl() + c.path);
            // The loop waits until the delegate has settled and loading has stopped. The
            // plain-text case reports an empty title after "finish:".
            ASSERT_TRUE(runUntil([&] { return events->settled() && !web->isLoading(); }, 30));
            EXPECT_EQ(events->events, (std::vector<std::string>{"start", c.event}));
            // A document taller than ten 480-point screens shows that layout went far beyond the
            // first screen.
            EXPECT_GT(web->documentSize().height, 480 * 10) << "many screens of the page show";
        }
        // The sanitizer's redzones and quarantine of freed blocks hide the
        // page's own figure.
        if (measured && !kAddressSanitizerBuild) {
            EXPECT_LT(statusMb("VmHWM:") - before, 100) << "peak resident memory growth";
        }
    }
}

// What a costly page may take: its layout is bounded to well under a second
// of this machine's time (the ceiling is generous, for a loaded machine and a
// sanitizer build) and a hundred megabytes.
constexpr double kCpuSecondsCeiling = kAddressSanitizerBuild ? 60 : 15;
// Megabytes of peak resident growth allowed per load.
constexpr double kMemoryCeilingMb = 100;

// std::clock measures the process's processor time, not wall time, so waiting on the network or
// the run loop does not count.
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// What one load costs from here on: processor time and, outside a sanitizer
// build, the growth of the peak resident memory.
class LoadCost {
public:
    // Members start in declaration order: the peak is reset, VmRSS is read, and cpuBefore_,
    // declared last, starts the clock only after both.
    LoadCost() : measured_(resetPeakMemory() && !kAddressSanitizerBuild), before_(statusMb("VmRSS:")) {}

    void expectWithinCeilings() const {
        EXPECT_LT(cpuSeconds() - cpuBefore_, kCpuSecondsCeiling) << "processor time of the load, s";
        if (measured_) {
            EXPECT_LT(statusMb("VmHWM:") - before_, kMemoryCeilingMb) << "peak resident memory growth, MB";
        }
    }

private:
    bool measured_;
    double before_;
    double cpuBefore_ = cpuSeconds();
};

// `count` of `element` inside each other, as a selector ("span span span").
std::string nestedSelector(const std::string& element, int count) {
    std::string selector;
    // A count of 3 gives "span span span" and 0 gives an empty string. The spaces are descendant
    // combinators, so the selector matches that many nested at any depth.
    for (int i = 0; i < count; ++i) selector += (i ? " " : "") + element;
    return selector;
}

TEST_F(HostilePageTest, CostlyPagesWithinTheLimitShowWithinBoundedTimeAndMemory) {
    struct Case {
        const char* name;
        std::string html;
        const char* title;
        std::function<void(WebView&)> check;  // what shows
    };
    const std::vector<Case> cases = {
        {"20 nested tables", nestedTablesPage(20), "表格",
         [](WebView& web) {
             // A frame at six nested tables but none at seven shows that nesting is kept to six
             // levels.
             EXPECT_TRUE(web.frameOfElement(nestedSelector("table", 6))) << "six tables nest";
             EXPECT_FALSE(web.frameOfElement(nestedSelector("table", 7))) << "the deeper ones are laid out flat";
         }},
        {"500 nested bordered spans around 2,000 words", nestedBorderedSpansPage(500, 2000), "",
         [](WebView& web) {
             // Spans keep their nesting only to a depth of sixteen.
             EXPECT_TRUE(web.frameOfElement(nestedSelector("span", 16)));
             EXPECT_FALSE(web.frameOfElement(nestedSelector("span", 17)));
         }},
        {"240 KB of div, span and table nested in turn", cyclingNestingPage(), "",
         [](WebView& web) { EXPECT_FALSE(web.frameOfElement(nestedSelector("table", 7))); }},
        {"a cell spanning a million columns and rows", hugeSpansPage(), "spans",
         [](WebView& web) {
             // A thousand columns of two points' spacing, not a million.
             EXPECT_LT(web.documentSize().width, 5000);
             EXPECT_TRUE(web.frameOfElement("td"));
         }},
        {"250 KB of rows spanning 1,000 columns", wideSpanRowsPage(), "",
         [](WebView& web) {
             // The grid would not fit: the rows keep their cells, one column each.
             EXPECT_LE(web.documentSize().width, 320);
             EXPECT_TRUE(web.frameOfElement("tr:nth-child(2000) td"));
         }},
        {"250 KB of paragraphs of one letter", manyElementsPage(), "",
         [](WebView& web) { EXPECT_TRUE(web.frameOfElement("p:nth-child(1000)")); }},
        {"250 KB of inline elements", manyElementsPage(250 * 1024, "<i>x</i>"), "",
         [](WebView& web) { EXPECT_TRUE(web.frameOfElement("i:nth-child(1000)")); }},
        {"250 KB of one-letter words", manyElementsPage(250 * 1024, "a "), "",
         [](WebView& web) { EXPECT_GT(web.documentSize().height, 480 * 10); }},
        {"250 KB of plain paragraphs, shown whole", plainPage(), "文章",
         [](WebView& web) {
             const std::string page = plainPage();
             size_t paragraphs = 0;
             // Counts "<p>" openings, stepping three bytes past each, so the nth-child check
             // targets the last paragraph and proves the page showed whole.
             for (size_t at = page.find("<p>"); at != std::string::npos; at = page.find("<p>", at + 3)) ++paragraphs;
             EXPECT_TRUE(web.frameOfElement("p:nth-child(" + std::to_string(paragraphs) + ")"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every page must fit within the loader's limit, so each case tests layout cost rather
        // than truncation.
        ASSERT_LE(c.html.size(), WebPageLoader::kMaxPageBytes);
        service.page("/h5/costly", c.html);
        // All cases share /h5/costly, so the cache is cleared to keep the previous case's page
        // from being served.
        HttpClient::shared().clearCache();
        // Built before the view, so the cost covers loading, layout, the first render and the
        // check.
        const LoadCost cost;
        {
            auto web = View::make<WebView>(Rect{0, 0, 320, 480});
            auto events = std::make_shared<WebEvents>();
            web->setDelegate(events);
            web->loadUrl(service.baseUrl() + "/h5/costly");
            ASSERT_TRUE(runUntil([&] { return events->settled() && !web->isLoading(); }, 300));
            EXPECT_EQ(events->events, (std::vector<std::string>{"start", std::string("finish:") + c.title}));
            // The first frame records what the whole page draws.
            ASSERT_TRUE(Renderer::renderView(*web, 2));
            c.check(*web);
        }
        cost.expectWithinCeilings();
    }
}

TEST_F(HostilePageTest, StyleSheetsShareThePagesBytesInTheirOrder) {
    StyleSheetSite site;
    const std::string probe = R"(<div id="probe" style="height:40px"></div>)";
    struct Case {
        const char* name;
        std::vector<std::string> sheets;
        Color probeColor;
    };
    std::vector<std::string> bigOnes;
    // Fifteen big sheets, after which the small last sheet still takes effect: the first case
    // expects the same probe colour as two sheets that fit.
    for (int i = 1; i <= 15; ++i) bigOnes.push_back(site.url("/big/" + std::to_string(i) + ".css"));
    std::vector<std::string> bigThenSmall = bigOnes;
    bigThenSmall.push_back(site.url("/sheet/100/0000ff.css"));
    const std::vector<Case> cases = {
        {"15 sheets of 8 MB, then a small one", bigThenSmall, Color::rgba(0, 0, 1)},
        {"two sheets that fit together", {site.url("/sheet/100000/ff0000.css"), site.url("/sheet/100000/0000ff.css")},
         Color::rgba(0, 0, 1)},
        {"the second sheet beyond the page's bytes",
         {site.url("/sheet/150000/ff0000.css"), site.url("/sheet/150000/0000ff.css")}, Color::rgba(1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient::shared().clearCache();
        const LoadCost cost;
        {
            auto web = View::make<WebView>(Rect{0, 0, 320, 480});
            auto events = std::make_shared<WebEvents>();
            web->setDelegate(events);
            std::string html = linkingPage(c.sheets);
            // The probe is placed last in the body, 40 points tall, so its centre pixel in a
            // scale-1 render shows the colour the sheets gave it.
            html.insert(html.find("</body>"), probe);
            web->loadHTMLString(html, site.url("/h5/page"));
            ASSERT_TRUE(runUntil([&] { return events->settled() && !web->isLoading(); }, 300));
            EXPECT_EQ(events->events, (std::vector<std::string>{"start", "finish:样式"}));
            auto frame = web->frameOfElement("#probe");
            ASSERT_TRUE(frame);
            auto image = Renderer::renderView(*web, 1);
            ASSERT_TRUE(image);
            EXPECT_TRUE(colorNear(image->pixel(int(frame->midX()), int(frame->midY())), c.probeColor));
        }
        cost.expectWithinCeilings();
    }
}

TEST_F(HostilePageTest, StylesThatWouldLayBoxesOutAgainAndAgainAreLeftOut) {
    // Every div a measured box, 40 inside each other: laid out as they
    // stand, the innermost would be laid out some trillion times.
    std::string html = "<title>盒子</title><style>div { display: inline-block; border: 1px solid #000; }</style><body>";
    // Forty nested inline-block divs, each with a border.
    for (int i = 0; i < 40; ++i) html += "<div>";
    html += "最里面";
    for (int i = 0; i < 40; ++i) html += "</div>";
    html += "</body>";
    // The clock starts before the view is made, so the whole load counts against the ceiling.
    const double cpuBefore = cpuSeconds();
    auto web = View::make<WebView>(Rect{0, 0, 320, 480});
    auto events = std::make_shared<WebEvents>();
    web->setDelegate(events);
    web->loadHTMLString(html, service.baseUrl() + "/h5/box");
    ASSERT_TRUE(runUntil([&] { return events->settled() && !web->isLoading(); }, 300));
    EXPECT_EQ(events->events, (std::vector<std::string>{"start", "finish:盒子"}));
    EXPECT_LT(cpuSeconds() - cpuBefore, kCpuSecondsCeiling) << "processor time of the load, s";
    // Without the page's styles a div is a block as wide as the page.
    auto outer = web->frameOfElement("div");
    ASSERT_TRUE(outer);
    // An outer div wider than 280 of the 320 points means it laid out as a full-width block, so
    // the page's styles were left out.
    EXPECT_GT(outer->width, 280);
}

TEST(WebPageLoaderTest, APageIsCutBetweenCharacters) {
    struct Case {
        const char* text;
        size_t maxBytes;
        const char* bounded;
    };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"ab字", 3, "ab"},   // 字 takes three bytes
        {"ab字", 4, "ab"},
        {"ab字", 5, "ab字"},
        {"字字", 3, "字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // boundLength keeps at most maxBytes without splitting a UTF-8 sequence. For "ab字" with 4
        // bytes, 字 would need bytes 3 to 5, so only "ab" is kept. With 5 bytes it fits whole.
        EXPECT_EQ(WebPageLoader::boundLength(c.text, c.maxBytes), c.bounded);
    }
}

} // namespace
} // namespace vk::test
