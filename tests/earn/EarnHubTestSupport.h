#pragma once

// A fixture for the earning screens: the service double with picture ads
// whose pictures it serves, an app window whose root is a tab bar holding
// the earning tab, and ways to read what a person sees.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "earn/DepositNaviController.h"
#include "earn/DepositViewController.h"
#include "earn/ReceiveADView.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Hud.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "service/ADShareModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {

// The colours of the served pictures, by ad id 1 to 6.
inline Color adColor(std::int64_t id) {
    static const Color colors[] = {
        Color::rgba(0.16f, 0.63f, 0.93f), Color::rgba(1.0f, 0.54f, 0.0f), Color::rgba(0.3f, 0.69f, 0.31f),
        Color::rgba(0.61f, 0.15f, 0.69f), Color::rgba(0.9f, 0.2f, 0.3f),  Color::rgba(0.2f, 0.2f, 0.5f),
    };
    return colors[(id - 1) % 6];
}

class EarnHubTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        AnalyticsClient::shared().reset();
        for (int id = 1; id <= 6; ++id)
            service.file("/pic/" + std::to_string(id) + ".png", Image::solid(adColor(id), {320, 150})->pngData(),
                         "image/png");
        service.reply("RuleList", nlohmann::json{{"result", 1}, {"tip", "每天签到可领取赏金，连续签到惊喜更多。"}});
        service.reply("ViewPic", nlohmann::json{{"result", 1}, {"tip", "ok"}});
        service.reply("AccountInfo", nlohmann::json{{"result", 0}, {"tip", "x"}});
        service.page("/h5/ad", "<html><head><title>广告详情</title></head><body>ad</body></html>");
        appWindow = View::make<Window>();
        tabs = ViewController::make<TabBarController>();
        appWindow->setRootViewController(tabs);
        appWindow->makeKeyAndVisible();
    }

    void TearDown() override {
        tabs.reset();
        appWindow.reset();
        AnalyticsClient::shared().reset();
        ServiceTest::TearDown();
    }

    // One PicAdvertList row with the served picture of its id.
    nlohmann::json ad(std::int64_t id, double minute = 0.1, const std::string& viewTime = "",
                      const std::string& url = "") {
        return {{"ID", id},         {"PicName", "广告" + std::to_string(id)},
                {"PicFile", service.baseUrl() + "/pic/" + std::to_string(id) + ".png"},
                {"URL", url},       {"Minute", minute},
                {"SellerName", "店"}, {"ViewTime", viewTime}};
    }
    static nlohmann::json list(const std::vector<nlohmann::json>& rows) {
        return {{"result", 1}, {"tip", ""}, {"rows", rows}};
    }

    // The earning tab in the window, its hub loaded and shown.
    std::shared_ptr<DepositViewController> openHub() {
        auto navi = ViewController::make<DepositNaviController>();
        navi->setTabBarItem(std::make_shared<TabBarItem>("赚赏金", Image::named("vlk_tab_recharge"),
                                                         Image::named("vlk_tab_recharge_click")));
        tabs->setViewControllers({navi});
        navigation = navi;
        auto hub = std::dynamic_pointer_cast<DepositViewController>(navi->viewControllers().front());
        appWindow->layoutIfNeeded();
        settle();
        return hub;
    }

    // Sends one more request after everything else and waits for its
    // reply, so that what the screens sent before it has been answered.
    void waitForQuiet() {
        Outcome<std::optional<RootModel>> marker;
        ADShareModuleData::requestRuleWithAdvertPosID(AdvertPosShareRule, nullptr, marker.success(),
                                                      marker.failure());
        ASSERT_TRUE(runUntil([&] { return marker.done(); }));
        settle();
    }

    // Waits until the screen's own spinner has gone.
    bool waitForSpinnerGone(ViewController& screen) {
        return runUntil([&] { return Hud::topHud(*screen.view()) == nullptr; });
    }

    // The key window's message ("" when none shows).
    std::string message() const {
        Window* key = Application::shared().keyWindow();
        auto hud = key ? Hud::topHud(*key) : nullptr;
        return hud ? hud->detailsText() : std::string();
    }

    // The reward pop-ups standing on the key window, bottom first.
    std::vector<std::shared_ptr<ReceiveADView>> popups() const {
        std::vector<std::shared_ptr<ReceiveADView>> found;
        Window* key = Application::shared().keyWindow();
        if (!key) return found;
        for (const auto& sub : key->subviews())
            if (auto popup = std::dynamic_pointer_cast<ReceiveADView>(sub)) found.push_back(popup);
        return found;
    }

    // The colour the screen shows at a point.
    Color colorAt(Point p) const {
        auto image = ui.screenImage();
        const double scale = image->pixelWidth() / 320.0;
        return image->pixel(int(p.x * scale), int(p.y * scale));
    }
    static bool near(Color a, Color b) {
        return std::abs(a.red - b.red) < 0.05f && std::abs(a.green - b.green) < 0.05f &&
               std::abs(a.blue - b.blue) < 0.05f;
    }

    // The top screen of the earning tab.
    ViewController* top() const { return navigation ? navigation->topViewController() : nullptr; }

    // Waits until the tab's stack holds `count` screens, then lets the push finish.
    bool waitForScreens(size_t count) {
        const bool reached = runUntil([&] { return navigation->viewControllers().size() >= count; }, 5);
        advance(0.5);
        return reached && navigation->viewControllers().size() == count;
    }

    std::shared_ptr<Window> appWindow;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<NavigationController> navigation;
};

} // namespace vk::test
