// The real app in its window against the run command's local service: a
// person registers a new account with the verification code the service
// printed, lands logged in and sees the talk time in the personal centre.
// Runs where a display is (CI starts it under xvfb-run).

#include <fcntl.h>

#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "account/PersonalCenterViewController.h"
#include "account/UserPwdViewController.h"
#include "app/AppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "support/ColorMatch.h"
#include "support/ServiceTest.h"
#include "text/ColorHelpers.h"
#include "widgets/QVImageValueView.h"

namespace vk::test {
namespace {

using namespace window;

// Where a person touches, in screen points, worked out by the app's own
// layout in this process.
struct Targets {
    Point registerButton;
    Point phoneField, codeButton, codeField, passwordField, confirmField, inviteField, submitButton;
    Point personIcon;
    Rect talkTimeRow, talkTimeValue;
};

// The talk time the local service gives a new account.
constexpr const char* kNewAccountTalkTime = "10分钟";

class WindowRegisterTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        replyToLaunch(service);
        service.reply("GetRandomCode", {{"result", 1}, {"tip", ""}});
    }

    // Launches the app here, on the same screen, and goes through the same
    // taps, noting where each target is when it is touched.
    Targets layout() {
        launchHere();

        Targets t;
        auto touch = [&](View* view, Point& where) {
            if (!view) return ADD_FAILURE() << "a target is missing", false;
            where = centre(ui.visibleRect(*view));
            EXPECT_TRUE(ui.tap(view));
            advance(1);
            return true;
        };
        // Nobody is logged in: the login screens cover the dial screen, with
        // no way back, and their registration button pushes the form.
        auto* screens = shownLogInScreens(*delegate);
        if (!screens) return ADD_FAILURE() << "no login screens at launch", t;
        auto login = screens->logInViewController();
        EXPECT_FALSE(login->showBackItem());
        if (!touch(&login->registerButton(), t.registerButton)) return t;

        auto* form = dynamic_cast<UserPwdViewController*>(screens->topViewController());
        if (!form) return ADD_FAILURE() << "no registration form", t;
        touch(form->phoneNV()->valueTextField().get(), t.phoneField);
        touch(form->getCodeButton().get(), t.codeButton);
        touch(form->verificationNV()->valueTextField().get(), t.codeField);
        touch(form->newPwdNV()->valueTextField().get(), t.passwordField);
        touch(form->confirmPwdNV()->valueTextField().get(), t.confirmField);
        touch(form->inviteCodeNV()->valueTextField().get(), t.inviteField);
        t.submitButton = centre(ui.visibleRect(*form->submitBtn()));

        // Logged in as the new account: the person icon, the personal
        // centre's talk time row and where its value shows.
        UserModel registered = sampleUser(7);
        registered.SMinute = kNewAccountTalkTime;
        login->setUser(registered);
        advance(1);
        settle();
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        if (!navigation || navigation->navigationBar().rightItemViews().empty())
            return ADD_FAILURE() << "no person icon", t;
        if (!touch(navigation->navigationBar().rightItemViews()[0].get(), t.personIcon)) return t;
        View* talkTime = ui.find("话费余额");
        if (!talkTime) return ADD_FAILURE() << "no personal centre", t;
        for (View* v = talkTime; v; v = v->superview())
            if (dynamic_cast<TableViewCell*>(v)) t.talkTimeRow = ui.visibleRect(*v);
        View* value = ui.find(kNewAccountTalkTime);
        if (!value) return ADD_FAILURE() << "the talk time row shows no value", t;
        t.talkTimeValue = ui.visibleRect(*value);
        return t;
    }
};

// The archived user's file below the app's data folder, once it holds `text`.
bool archiveHolds(const std::filesystem::path& root, const std::string& text) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() != "user.archiver") continue;
        auto bytes = readFile(it->path());
        if (bytes && bytes->find(text) != std::string::npos) return true;
    }
    return false;
}

TEST_F(WindowRegisterTest, APersonRegistersWithThePrintedCodeAndSeesTheTalkTime) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    const Size screen = kScreen;
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";

    LocalServiceProcess local;
    ASSERT_NO_FATAL_FAILURE(startAppWithLocalService(local));

    // The login screens that the fresh start shows, then the form.
    ASSERT_TRUE(logInScreensAtLaunch());
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.registerButton); }));

    const std::string phone = "13912340007", password = "20261214", invite = "1001";
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.phoneField); }));
    ASSERT_TRUE(driver.type(phone));
    ASSERT_TRUE(driver.click(targets.codeButton));
    auto code = local.waitFor("验证码 ([0-9]{6})（注册，手机号 " + phone + "）", 30);
    ASSERT_TRUE(code) << "the local service printed no code: " << local.output();
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.codeField); }));
    ASSERT_TRUE(driver.type(*code));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.passwordField); }));
    ASSERT_TRUE(driver.type(password));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.confirmField); }));
    ASSERT_TRUE(driver.type(password));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.inviteField); }));
    ASSERT_TRUE(driver.type(invite));
    ASSERT_TRUE(driver.click(targets.submitButton));

    // Registered and logged in at once: the archive holds the new account
    // and the login screens are gone, the dial screen's bar is back.
    ASSERT_TRUE(pollUntil([&] { return archiveHolds(appData, phone); }, 40)) << "no logged-in user was stored";
    auto dial = showsNavigationBar(driver, 40);
    ASSERT_TRUE(dial) << "the login screens stayed";

    // The person icon opens the personal centre, which shows the talk time.
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.personIcon); }));
    auto after = settledSnapshot(shots);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(showsNavigationBar(*after, scale));
    // Another screen in the bar (below the status bar's clock): its title.
    EXPECT_TRUE(differsIn(*after, *dial, scale, Rect{1, 23, screen.width - 2, 38}));
    const Rect row = targets.talkTimeRow;
    const Color rowBackground = at(*after, scale, {row.x + 2, row.y + row.height / 2});
    EXPECT_GT(inkIn(*after, scale, targets.talkTimeValue, rowBackground), 20) << "the personal centre shows no talk time";
    writeFileAtomically(UiDriver::galleryDir() / "window_register_personal_centre.png", after->pngData());
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
