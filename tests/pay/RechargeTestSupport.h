#pragma once

// A fixture for the recharge screens: a logged-in user, the service double
// with three products, and the screen pushed on a navigation controller in
// an app window with the app's bar look.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PayTestSupport.h"
#include "pay/PrepayViewController.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Hud.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Window.h"
#include "screens/BaseNavigationController.h"
#include "text/ColorHelpers.h"
#include "widgets/ImageHelpers.h"

namespace vk::test {

class RechargeTest : public PayTest {
protected:
    void SetUp() override {
        PayTest::SetUp();
        AnalyticsClient::install(nullptr);
        NavigationBar::Appearance bars = NavigationBar::appearance();
        bars.backgroundImage = ImageHelpers::imageWithColor(ColorHelpers::colorFromHexCode("#28a0ec"));
        bars.shadowHidden = true;
        bars.tintColor = Color::whiteColor();
        bars.titleColor = Color::whiteColor();
        NavigationBar::setAppearance(bars);
        user = sampleUser();
        logIn(user);
        service.reply("ProductList", productsReply({product("P10", "10元", 10), product("P30", "30元", 30),
                                                    product("P50", "50元", 50)}));
        service.reply("AccountInfo", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(user)}}});
        // Payments come back through the URL the Alipay app opens, as the app
        // delegate routes it.
        AppReturn::setHandler([](const std::string& url) { AliPayManager::shareAliPayManager().handleOpenURL(url); });
    }

    void TearDown() override {
        screen.reset();
        navigation.reset();
        if (window) window->setHidden(true);
        window.reset();
        AnalyticsClient::install(nullptr);
        PayTest::TearDown();
    }

    static nlohmann::json product(const std::string& id, const std::string& appName, double price) {
        return {{"ID", id}, {"Name", appName + "话费"}, {"AppName", appName}, {"Describe", "充值" + appName},
                {"Price", price}};
    }
    static nlohmann::json productsReply(const std::vector<nlohmann::json>& rows) {
        return {{"result", 1}, {"tip", ""}, {"rows", rows}};
    }
    static nlohmann::json orderReply(const std::string& number, double price, std::optional<int> state = {}) {
        nlohmann::json order = {{"OrderNo", number}, {"Name", "30元话费"}, {"Describe", "充值30元"}, {"Price", price}};
        if (state) order["State"] = *state;
        nlohmann::json reply = order;
        reply["result"] = 1;
        reply["tip"] = "";
        return reply;
    }

    // Pushes a fresh recharge screen and waits for its products.
    std::shared_ptr<PrepayViewController> open(size_t productRequests = 1) {
        auto root = ViewController::make();
        root->setTitle("个人中心");
        navigation = ViewController::make<BaseNavigationController>(root);
        window = View::make<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        screen = ViewController::make<PrepayViewController>();
        navigation->push(screen, true);
        ui.advance(0.4);
        waitForRequests("ProductList", productRequests);
        EXPECT_TRUE(runUntil([&] { return !spinning(); })) << "the products' spinner stayed";
        settle();
        ui.advance(0.5);  // the spinner fades out
        return screen;
    }

    bool spinning() const {
        if (!screen || !screen->viewIfLoaded()) return false;
        auto hud = Hud::topHud(*screen->viewIfLoaded());
        return hud && hud->mode() == Hud::Mode::Spinner && !hud->isHidden();
    }

    // The alert on screen, if any.
    AlertView* alert() const {
        for (const auto& window : Application::shared().windows())
            for (const auto& sub : window->subviews())
                if (auto* found = dynamic_cast<AlertView*>(sub.get()); found && found->isVisible()) return found;
        return nullptr;
    }
    // The message of the result alert ("" when none) after the loop ran.
    std::string resultAlert() {
        settle();
        AlertView* shown = alert();
        if (!shown || shown->title() != PrepayViewController::kResultTitle) return {};
        return shown->message();
    }
    void closeAlert() {
        if (alert()) {
            ui.tap(PrepayViewController::kResultButton);
            ui.advance(0.5);
        }
    }
    // The text HUD on the key window ("" when none).
    std::string message() const {
        Window* key = Application::shared().keyWindow();
        auto hud = key ? Hud::topHud(*key) : nullptr;
        return hud && !hud->isHidden() ? hud->detailsText() : std::string();
    }
    // A gallery picture once animations are over.
    std::string shot(const std::string& name) {
        ui.advance(0.6);
        settle();
        return ui.snapshot(name);
    }
    std::vector<std::string> events() const { return AnalyticsClient::shared().events(); }

    UserModel user;
    std::shared_ptr<BaseNavigationController> navigation;
    std::shared_ptr<Window> window;
    std::shared_ptr<PrepayViewController> screen;
};

} // namespace vk::test
