#pragma once

// A fixture for the login screens: the service double, an app window whose
// root controller presents, and ways to reach the login screen, the
// merchant picker and the HUDs a person would see.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "account/SelectRoleView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Hud.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/ServiceNames.h"
#include "support/ServiceTest.h"
#include "wiring/ScreenRegistry.h"
#include "wiring/UIViewHelper.h"

namespace vk::test {

class LoginTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        LogInNaviViewController::registerAsLoginScreens();
        root = ViewController::make();
        appWindow = View::make<Window>();
        appWindow->setRootViewController(root);
        appWindow->makeKeyAndVisible();
        loginToken = NotificationCenter::defaultCenter().addObserver(notification::login, nullptr,
                                                                     [this](const Notification&) { ++logins; });
    }

    void TearDown() override {
        ScreenRegistry::reset();
        loginToken.reset();
        ServiceTest::TearDown();
    }

    // The login screens as the presenter shows them, once they are in place.
    // The login screen as the presenter shows it, once it is in place (the
    // test holds it: the screens go away with a login).
    std::shared_ptr<LogInViewController> presentLogin(bool showBackItem = true) {
        UIViewHelper::showLoginViewControllerWithShowBackItem(showBackItem, nullptr);
        advance(ViewController::kTransitionDuration + 0.1);
        auto navi = presentedLogin();
        EXPECT_TRUE(navi);
        return navi ? navi->logInViewController() : nullptr;
    }

    std::shared_ptr<LogInNaviViewController> presentedLogin() const {
        auto* presented = root->presentedViewController();
        if (!presented) return nullptr;
        return std::dynamic_pointer_cast<LogInNaviViewController>(presented->shared_from_this());
    }

    // The merchant picker on the key window, if one shows.
    std::shared_ptr<SelectRoleView> picker() const {
        Window* key = Application::shared().keyWindow();
        if (!key) return nullptr;
        for (const auto& sub : key->subviews())
            if (auto found = std::dynamic_pointer_cast<SelectRoleView>(sub)) return found;
        return nullptr;
    }

    // The text of the message HUD on the key window ("" when none).
    std::string keyWindowMessage() const {
        Window* key = Application::shared().keyWindow();
        auto hud = key ? Hud::topHud(*key) : nullptr;
        return hud ? hud->detailsText() : std::string();
    }

    static bool hasSpinner(View& view) {
        auto hud = Hud::topHud(view);
        return hud && hud->mode() == Hud::Mode::Spinner;
    }

    // Types into a field as a person does: a tap, then the keys.
    void typeInto(TextField& field, const std::string& text) {
        field.clear();
        ASSERT_TRUE(ui.tap(&field));
        if (!text.empty()) {
            ASSERT_TRUE(ui.type(text));
        }
    }

public:
    static nlohmann::json loginReply(const std::vector<UserModel>& users) {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& user : users) rows.push_back(userJson(user));
        return {{"result", 1}, {"tip", ""}, {"rows", rows}};
    }

    static UserModel account(std::int64_t id, std::int64_t sellerId, const std::string& sellerName,
                             const std::string& credential) {
        UserModel user = sampleUser(id);
        user.SellerID = sellerId;
        user.SellerName = sellerName;
        user.Password = credential;
        user.ShopURL.reset();
        return user;
    }

protected:
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> appWindow;
    NotificationCenter::Token loginToken;
    int logins = 0;
};

} // namespace vk::test
