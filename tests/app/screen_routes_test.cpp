/*
 * Checks that after `AppDelegate::registerScreens`, each route in `ScreenRegistry` builds its
 * expected screen and builds a new one on every call. The route table must match the registry's
 * size, so a route registered without a row fails the test. A second test swaps one route at a
 * time for an empty entry. That route must then report as missing, return null and write an error
 * naming it to stderr.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "account/LogInNaviViewController.h"
#include "account/PersonalCenterViewController.h"
#include "account/UserPwdViewController.h"
#include "app/AppDelegate.h"
#include "call/CallRecordViewController.h"
#include "contacts/MailAndCallRecordViewController.h"
#include "earn/DetailedBillViewController.h"
#include "earn/MyTaskViewController.h"
#include "pay/PrepayViewController.h"
#include "platform/core/LogVerbosity.h"
#include "screens/BaseNavigationController.h"
#include "support/TestEnvironment.h"
#include "wiring/ScreenRegistry.h"

namespace vk::test {
namespace {

class ScreenRoutesTest : public TestEnvironment {
protected:
    // Clears the registry so routes registered by one test do not carry into the next.
    void TearDown() override {
        ScreenRegistry::reset();
        TestEnvironment::TearDown();
    }
};

// What each route of the app makes: the screen a person then sees.
TEST_F(ScreenRoutesTest, EveryRouteMakesItsScreenOnceTheAppRegisteredThem) {
    // A route paired with a check on the screen it makes, so a row can test the screen's type and
    // also its settings.
    struct Row {
        Route route;
        std::function<bool(const std::shared_ptr<ViewController>&)> is;
    };
    // The two login routes make the same screen type and differ only in `showBackItem`, so one
    // factory builds the check for either value.
    auto loginWith = [](bool backItem) {
        return [backItem](const std::shared_ptr<ViewController>& made) {
            auto login = std::dynamic_pointer_cast<LogInNaviViewController>(made);
            return login && login->showBackItem() == backItem;
        };
    };
    const Row rows[] = {
        {Route::Login, loginWith(false)},
        {Route::LoginWithBackItem, loginWith(true)},
        {Route::PasswordForm,
         [](const std::shared_ptr<ViewController>& made) {
             // This route makes a navigation controller, not the form itself. The form must be its
             // first child and set to the change-password type, and the empty check comes before
             // `front()`.
             auto navigation = std::dynamic_pointer_cast<BaseNavigationController>(made);
             auto form = navigation && !navigation->viewControllers().empty()
                             ? std::dynamic_pointer_cast<UserPwdViewController>(navigation->viewControllers().front())
                             : nullptr;
             return form && form->vcType() == UserPwdForm::kChangePassword;
         }},
        {Route::PersonalCenter,
         [](const std::shared_ptr<ViewController>& made) {
             return std::dynamic_pointer_cast<PersonalCenterViewController>(made) != nullptr;
         }},
        {Route::RecordsAndContacts,
         [](const std::shared_ptr<ViewController>& made) {
             return std::dynamic_pointer_cast<MailAndCallRecordViewController>(made) != nullptr;
         }},
        {Route::CallRecords,
         [](const std::shared_ptr<ViewController>& made) {
             return std::dynamic_pointer_cast<CallRecordViewController>(made) != nullptr;
         }},
        {Route::Bills,
         [](const std::shared_ptr<ViewController>& made) {
             return std::dynamic_pointer_cast<DetailedBillViewController>(made) != nullptr;
         }},
        {Route::MyTasks,
         [](const std::shared_ptr<ViewController>& made) {
             return std::dynamic_pointer_cast<MyTaskViewController>(made) != nullptr;
         }},
        {Route::Recharge,
         [](const std::shared_ptr<ViewController>& made) {
             return std::dynamic_pointer_cast<PrepayViewController>(made) != nullptr;
         }},
    };
    AppDelegate::registerScreens();
    // Comparing counts makes any newly registered route without a row here fail, instead of going
    // untested.
    ASSERT_EQ(std::size(rows), ScreenRegistry::all().size()) << "a route without a row here";
    for (const auto& row : rows) {
        SCOPED_TRACE(ScreenRegistry::nameOf(row.route));
        ASSERT_TRUE(ScreenRegistry::has(row.route));
        auto first = ScreenRegistry::make(row.route);
        EXPECT_TRUE(row.is(first));
        // Pointers are compared, so a factory that cached and returned the same screen would fail
        // here.
        EXPECT_NE(ScreenRegistry::make(row.route), first) << "a fresh screen every time";
    }
}

TEST_F(ScreenRoutesTest, AnUnregisteredScreenIsReportedByName) {
    for (Route route : ScreenRegistry::all()) {
        SCOPED_TRACE(ScreenRegistry::nameOf(route));
        // The registry is rebuilt on each pass, so only the current route lacks a factory.
        ScreenRegistry::reset();
        AppDelegate::registerScreens();
        // A null factory counts as not registered, as `has` shows.
        ScreenRegistry::add(route, nullptr);
        EXPECT_FALSE(ScreenRegistry::has(route));
        // Only the stderr of `make` is captured, so the text checked below comes from that one
        // call.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ScreenRegistry::make(route), nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("error"), std::string::npos) << said;
        EXPECT_NE(said.find(ScreenRegistry::nameOf(route)), std::string::npos) << said;
    }
}

} // namespace
} // namespace vk::test
