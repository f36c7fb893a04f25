/*
 * Tests the mall tab (EMallNaviViewController) inside a two-tab bar. It shows that the tab makes
 * nothing until it first appears. After that it holds a single root web page for the user's
 * ShopURL with the user query, in root mode at a size that depends on the system version. The
 * fixture's local service serves the pages. showMall reselects the tab and waits for loading, and
 * page() reads the tab's only screen. Later shows keep the page, its history and any pushed
 * screens while the address is unchanged, and replace them when it changes. The rule request can
 * end in a prompt whose button sets a never-again default.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "model/UserGlobal.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "screens/BaseWebViewController.h"
#include "share/EMallNaviViewController.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

// The link with id "more" leads to the goods page and gives the web view a history entry to go
// back to.
constexpr const char* kShopPage = R"html(<html><head><title>积分商城</title></head>
<body><h2>积分商城</h2><p id="intro">用赏金兑换话费和好礼。</p><p><a id="more" href="/shop/goods">查看商品</a></p></body></html>)html";
constexpr const char* kGoodsPage = R"html(<html><head><title>商品详情</title></head><body><p>话费 10 元</p></body></html>)html";

class MallTabTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The shared client's cookies and cache are cleared so each test loads its pages from the
        // service.
        HttpClient::shared().clearCookies();
        HttpClient::shared().clearCache();
        service.page("/shop", kShopPage);
        service.page("/shop/goods", kGoodsPage);
        // A second shop with its own title lets tests tell a replaced page from a kept one.
        service.page("/shop2", "<title>另一家商城</title><p>另一位用户的商城</p>");
        other = ViewController::make();
        other->setTitle("分享");
        mall = ViewController::make<EMallNaviViewController>();
        tabs = ViewController::make<TabBarController>();
        tabs->setViewControllers({other, mall});
        window = View::make<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        window->setHidden(true);
        window.reset();
        tabs.reset();
        mall.reset();
        ServiceTest::TearDown();
    }

    UserModel userWithShop(std::int64_t id, const std::string& path) {
        UserModel user = sampleUser(id);
        user.ShopURL = service.baseUrl() + path;
        return user;
    }

    // Only a stack holding exactly one screen counts. An empty stack or one with a pushed screen
    // yields nullptr.
    BaseWebViewController* page() const {
        return mall->viewControllers().size() == 1
                   ? dynamic_cast<BaseWebViewController*>(mall->viewControllers().front().get())
                   : nullptr;
    }

    // Shows the mall tab and waits until its page has loaded.
    BaseWebViewController* showMall() {
        // Selecting the other tab first makes the mall tab appear again even when it was already
        // selected, which is when it checks its address.
        tabs->setSelectedIndex(0);
        tabs->setSelectedIndex(1);
        window->layoutIfNeeded();
        BaseWebViewController* shown = page();
        // The result of waiting is not checked here. Callers compare titles to find out whether
        // the load ended.
        if (shown) settleWeb(*shown);
        return shown;
    }

    bool settleWeb(BaseWebViewController& screen) {
        return runUntil([&] {
            auto web = screen.webViewController();
            // A non-empty title marks a finished load, since loading may not have started when
            // this is first polled.
            return web && !web->isLoading() && !web->pageTitle().empty();
        });
    }

    std::shared_ptr<ViewController> other;
    std::shared_ptr<EMallNaviViewController> mall;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<Window> window;
};

TEST_F(MallTabTest, NothingIsMadeBeforeTheTabFirstShows) {
    EXPECT_TRUE(mall->viewControllers().empty());
    // The current address stays unset until the tab has built its page.
    EXPECT_FALSE(mall->currentURLStr());
}

TEST_F(MallTabTest, TheUsersMallPageIsTheOnlyScreenInRootModeAtTheFullWidth) {
    UserModel user = userWithShop(42, "/shop");
    logIn(user);
    BaseWebViewController* shown = showMall();
    ASSERT_NE(shown, nullptr);
    const std::string expected = service.baseUrl() + "/shop?UserId=42&SellerID=7&password=cred-xyz&OS=IOS";
    EXPECT_EQ(shown->urlString(), expected);
    EXPECT_EQ(mall->currentURLStr(), expected);
    EXPECT_EQ(shown->webViewType(), BaseWebViewTypeRoot);
    const Rect screen = Screen::main().bounds();
    // From system version 8 the page height is the screen height less 64.
    EXPECT_EQ(shown->webViewSize(), (Size{screen.width, screen.height - 64}));
    EXPECT_EQ(shown->webViewController()->pageTitle(), "积分商城");
    const auto requests = service.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, "/shop");
    EXPECT_FALSE(ui.snapshot("mall_tab").empty());
}

// Each version uses its own shop so the address differs and the page is built again at that
// version's size.
TEST_F(MallTabTest, BeforeSystemEightThePageTakesTheWholeScreenHeight) {
    const Rect screen = Screen::main().bounds();
    // Each case has a shop of its own, so the tab makes its page anew.
    const struct {
        const char* version;
        const char* shop;
        double height;
    } cases[] = {{"7.1.2", "/shop", screen.height}, {"8.0", "/shop2", screen.height - 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        DeviceProfile profile;
        profile.model = "iPhone7,1";
        profile.systemVersion = c.version;
        Device::configure(profile);
        logIn(userWithShop(42, c.shop));
        BaseWebViewController* shown = showMall();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->webViewSize(), (Size{screen.width, c.height}));
    }
}

TEST_F(MallTabTest, AnAddressThatHoldsAQueryGetsTheUserQueryAfterAnAmpersand) {
    logIn(userWithShop(42, "/shop?from=app"));
    BaseWebViewController* shown = showMall();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->urlString(),
              service.baseUrl() + "/shop?from=app&UserId=42&SellerID=7&password=cred-xyz&OS=IOS");
}

TEST_F(MallTabTest, TheSameAddressKeepsThePageAndItsHistoryAndAnotherReplacesIt) {
    logIn(userWithShop(42, "/shop"));
    BaseWebViewController* first = showMall();
    ASSERT_NE(first, nullptr);
    WebView& web = *first->webViewController();
    auto more = web.frameOfElement("#more");
    ASSERT_TRUE(more);
    // Tapping the link gives the page a back history, which shows whether a later show kept the
    // same web view.
    ASSERT_TRUE(ui.tapAt(web.convertToWindow(more->center())));
    ASSERT_TRUE(runUntil([&] { return !web.isLoading() && web.pageTitle() == "商品详情"; }));
    ASSERT_TRUE(web.canGoBack());

    struct Step {
        const char* name;
        std::int64_t userId;
        const char* shop;
        bool samePage;
        const char* title;  // of the page then shown
    };
    const Step steps[] = {
        {"back to the tab, same user", 42, "/shop", true, "商品详情"},
        {"same user again, values refreshed", 42, "/shop", true, "商品详情"},
        {"another user", 43, "/shop2", false, "另一家商城"},
        {"another user, same shop, other query", 44, "/shop2", false, "另一家商城"},
    };
    BaseWebViewController* before = first;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        logIn(userWithShop(step.userId, step.shop));
        BaseWebViewController* shown = showMall();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown == before, step.samePage);
        EXPECT_EQ(shown->webViewController()->pageTitle(), step.title);
        // A replaced page has no back history; a kept one still has the goods page behind it.
        EXPECT_EQ(shown->webViewController()->canGoBack(), step.samePage) << "a new page has no history";
        EXPECT_EQ(mall->viewControllers().size(), 1u);
        before = shown;
    }
}

TEST_F(MallTabTest, PagesPushedOverTheMallGoWhenTheAddressChanges) {
    logIn(userWithShop(42, "/shop"));
    ASSERT_NE(showMall(), nullptr);
    // A screen pushed over the mall survives reselection while the address stays the same.
    mall->push(ViewController::make(), false);
    ASSERT_EQ(mall->viewControllers().size(), 2u);
    tabs->setSelectedIndex(0);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(mall->viewControllers().size(), 2u) << "the same address keeps the stack";

    logIn(userWithShop(43, "/shop2"));
    BaseWebViewController* shown = showMall();
    ASSERT_NE(shown, nullptr);
    // A new address drops pushed screens and leaves only the new page.
    EXPECT_EQ(mall->viewControllers().size(), 1u);
}

TEST_F(MallTabTest, LoggedOutThePageIsMadeForTheUserQueryAloneAndALoginReplacesIt) {
    // Logged out and with no ShopURL, the page is built for the query alone. No wait follows,
    // because such an address loads nothing.
    tabs->setSelectedIndex(1);
    BaseWebViewController* shown = page();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->urlString(), "?UserId=0&SellerID=0&password=&OS=IOS");

    logIn(userWithShop(42, "/shop"));
    BaseWebViewController* after = showMall();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, shown);
    EXPECT_EQ(after->webViewController()->pageTitle(), "积分商城");
}

// requestRule asks RuleList with AdvertPosID 13. Only a successful reply with non-empty tip text
// opens the prompt.
TEST_F(MallTabTest, TheRulePromptOffersNeverAgainOnlyForARuleText) {
    struct Case {
        const char* name;
        const char* tip;  // nullptr: failure reply
        bool prompt;
    };
    const Case cases[] = {
        {"empty rule", "", false},
        {"failure", nullptr, false},
        {"rule text", "商城规则：赏金可兑换商品", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tip)
            service.reply("RuleList", {{"result", 1}, {"tip", c.tip}});
        else
            service.reply("RuleList", {{"result", 3}, {"tip", "失败"}});
        const size_t before = service.requestsFor("RuleList").size();
        mall->requestRule();
        auto requests = waitForRequests("RuleList", before + 1);
        EXPECT_EQ(requests.back().value("AdvertPosID"), "13");
        AlertView* alert = nullptr;
        // The alert is found by walking up from the view that shows the never-again text.
        auto findAlert = [&] {
            for (View* v : ui.findAll("不再提示"))
                for (View* p = v; p && !alert; p = p->superview()) alert = dynamic_cast<AlertView*>(p);
            return alert != nullptr;
        };
        // The reply arrives after the request: wait for the prompt (a while for one that must not come).
        runUntil(findAlert, c.prompt ? 10 : 1);
        EXPECT_EQ(alert != nullptr, c.prompt);
        if (!alert) continue;
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), c.tip);
        // The never-again default is unset or false before the button is tapped.
        EXPECT_FALSE(UserDefaults::standard()->boolValue(EMallNaviViewController::kNoLongerPromptKey).value_or(false));
        // Button 1 is the never-again choice, and tapping it stores true.
        ASSERT_TRUE(ui.tap(alert->buttonView(1)));
        ui.advance(1);
        EXPECT_EQ(UserDefaults::standard()->boolValue(EMallNaviViewController::kNoLongerPromptKey), true);
    }
}

} // namespace
} // namespace vk::test
