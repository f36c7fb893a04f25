// Pages within the reply limit that would cost the app a lot of memory to
// lay out whole.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/web/WebPageLoader.h"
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
        HttpClient::shared().clearCache();
    }
    ServiceDouble service;
};

TEST_F(HostilePageTest, ALargePageShowsItsBeginningWithinBoundedMemory) {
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
        const bool measured = resetPeakMemory();
        const double before = statusMb("VmRSS:");
        {
            auto web = View::make<WebView>(Rect{0, 0, 320, 480});
            auto events = std::make_shared<WebEvents>();
            web->setDelegate(events);
            web->loadUrl(service.baseUrl() + c.path);
            ASSERT_TRUE(runUntil([&] { return events->settled() && !web->isLoading(); }, 30));
            EXPECT_EQ(events->events, (std::vector<std::string>{"start", c.event}));
            EXPECT_GT(web->documentSize().height, 480 * 10) << "many screens of the page show";
        }
        if (measured) {
            EXPECT_LT(statusMb("VmHWM:") - before, 300) << "peak resident memory growth";
        }
    }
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
        EXPECT_EQ(WebPageLoader::boundLength(c.text, c.maxBytes), c.bounded);
    }
}

} // namespace
} // namespace vk::test
