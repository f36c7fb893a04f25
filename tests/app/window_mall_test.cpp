// The real app in its window on the X display, driven with xdotool as a
// person would: the login screens that a fresh start shows, then the mall
// tab, whose page the service places on another port of its own host. That
// port is another program: the page loads there without the user's
// credential. Runs where a display is.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

using namespace window;

class WindowMallTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        otherPort.page("/mall", "<html><head><title>别处的商城</title></head><body>商城</body></html>");
        user = sampleUser(42);
        // The service's host, another port: a mall page somebody else serves.
        user.ShopURL = otherPort.baseUrl() + "/mall";
        nlohmann::json row = userJson(user);
        row["ShopURL"] = *user.ShopURL;
        for (ServiceDouble* s : {&service, &appService}) {
            replyToLaunch(*s);
            s->reply("Login", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {row}}});
        }
    }

    struct Targets {
        LaunchLogInTargets logIn;
        Point mallTab;
    };

    Targets layout() {
        Targets t;
        auto launchLogIn = launchAndLogInHere(user);
        if (!launchLogIn) return t;
        t.logIn = *launchLogIn;
        View* tab = ui.find("商城");
        EXPECT_NE(tab, nullptr) << "no mall tab";
        if (tab) t.mallTab = centre(ui.visibleRect(*tab));
        return t;
    }

    ServiceDouble otherPort;
    UserModel user;
};

TEST_F(WindowMallTest, AMallPageOnAnotherPortOfTheServicesHostGetsNoCredential) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    ASSERT_EQ(otherPort.host(), appService.host());
    ASSERT_NE(otherPort.port(), appService.port());
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    ASSERT_NO_FATAL_FAILURE(startApp(appSettings(appService), &appService));

    ASSERT_NO_FATAL_FAILURE(logInWithAppService(targets.logIn, "13800138000", "20261214"));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.mallTab); })) << "the mall tab did not open";

    const auto mallRequests = [&] {
        std::vector<RecordedRequest> found;
        for (const auto& r : otherPort.requests())
            if (r.path == "/mall") found.push_back(r);
        return found;
    };
    ASSERT_TRUE(pollUntil([&] { return !mallRequests().empty(); }, 40)) << "the mall page was not asked for";
    for (const auto& request : mallRequests()) {
        for (const char* key : {"password", "UserId", "SellerID"})
            EXPECT_FALSE(request.has(key)) << key << " went to another port";
        for (const auto& [name, value] : request.form)
            EXPECT_EQ(value.find(user.Password), std::string::npos) << "the credential went out as " << name;
        for (const auto& [name, value] : request.headers)
            EXPECT_EQ(value.find(user.Password), std::string::npos) << "the credential went out in " << name;
    }
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
