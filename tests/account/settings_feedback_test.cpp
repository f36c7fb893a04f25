/*
 * Tests the settings list, the upgrade check it starts and the feedback form it opens. The pure
 * row builder is checked first. The live screens sit on a navigation stack over a plain host
 * screen, with the settings screen kept in screen. Upgrade and feedback cases script the service's
 * reply, tap through the screens and wait until a message, a prompt or a request appears. Some
 * cases also read the captured log or the screen's pixels. Between cases each test pops to the
 * host, lets time pass and clears the recorded requests.
 */
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "LoginTestSupport.h"
#include "account/FeedBackViewController.h"
#include "account/SettingRows.h"
#include "account/SettingViewController.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/core/LogVerbosity.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Utf8.h"
#include "screens/BaseAlertView.h"
#include "screens/BaseNavigationController.h"
#include "screens/BaseWebViewController.h"

namespace vk::test {
namespace {

// Only a user who is not a test user gets the version row. It is the one plain row, and its value
// is "版本号：" followed by the version. Every other row is a disclosure row with an empty value.
TEST(SettingRowsTest, RowsForANormalAndATestUser) {
    struct Case {
        bool testUser;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {false, {"当前版本", "帮助中心", "新手入门", "反馈", "关于Velkor"}},
        {true, {"帮助中心", "新手入门", "反馈", "关于Velkor"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.testUser);
        auto rows = SettingRows::make(c.testUser, "1.2.3", "Velkor");
        std::vector<std::string> titles;
        for (const auto& row : rows) titles.push_back(row.title);
        EXPECT_EQ(titles, c.titles);
        for (const auto& row : rows) {
            const bool version = row.settingStyle == SettingRows::kVersion;
            EXPECT_EQ(row.value, version ? "版本号：1.2.3" : "") << row.title;
            EXPECT_EQ(row.style, version ? SettingModel::kStylePlain : SettingModel::kStyleDisclosure) << row.title;
        }
    }
}

class SettingsTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        AnalyticsClient::shared().reset();
        auto host = ViewController::make();
        host->setTitle("个人中心");
        navigation = std::make_shared<BaseNavigationController>(host);
        appWindow->setRootViewController(navigation);
        root = navigation;
    }

    void TearDown() override {
        // An upgrade prompt still attached is detached before the screen is released, so it is not
        // left over after the test.
        if (auto prompt = screen ? screen->upgradePrompt() : nullptr) prompt->removeFromSuperview();
        screen.reset();
        AnalyticsClient::shared().reset();
        LoginTest::TearDown();
    }

    SettingViewController& openSettings() {
        screen = ViewController::make<SettingViewController>();
        navigation->push(screen, false);
        appWindow->layoutIfNeeded();
        return *screen;
    }

    // Opens settings, taps the 反馈 row and waits out the push before reading the top screen.
    FeedBackViewController& openFeedback() {
        openSettings();
        EXPECT_TRUE(ui.tap("反馈"));
        advance(ViewController::kTransitionDuration + 0.1);
        auto* form = dynamic_cast<FeedBackViewController*>(navigation->topViewController());
        EXPECT_NE(form, nullptr);
        return *form;
    }

    std::shared_ptr<BaseNavigationController> navigation;
    std::shared_ptr<SettingViewController> screen;
};

TEST_F(SettingsTest, ListsTheRowsOfTheUserAndRecordsItsOpening) {
    struct Case {
        std::int64_t level;
        int rows;
        const char* first;
    };
    // A normal level shows five rows starting with 当前版本. The test level shows four rows starting
    // with 帮助中心.
    for (Case c : {Case{3, 5, "当前版本"}, Case{UserModel::kTestUserLevel, 4, "帮助中心"}}) {
        SCOPED_TRACE(c.level);
        AnalyticsClient::shared().reset();
        UserModel user = sampleUser();
        user.Level = c.level;
        logIn(user);
        SettingViewController& settings = openSettings();
        EXPECT_EQ(settings.title(), "设置");
        EXPECT_EQ(settings.tableView()->numberOfRows(0), c.rows);
        auto cell = settings.tableView()->cellForRow({0, 0});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), c.first);
        bool recorded = false;
        // Scans every recorded event for "Setting".
        for (const auto& e : AnalyticsClient::shared().events()) recorded = recorded || e == "Setting";
        EXPECT_TRUE(recorded);
        if (c.level != UserModel::kTestUserLevel) {
            // The version row shows the build's short version and carries no disclosure accessory.
            EXPECT_EQ(cell->detailTextLabel()->text(), std::string("版本号：") + VELKOR_SHORT_VERSION);
            EXPECT_EQ(cell->accessoryType(), TableViewCell::Accessory::None);
            ui.snapshot("account_settings");
        }
        navigation->popToRoot(false);
    }
}

TEST_F(SettingsTest, PageRowsOpenTheServicesPagesWithTheUserQuery) {
    struct Case {
        const char* row;
        const char* page;
    };
    logIn(sampleUser(9));
    for (Case c : {Case{"帮助中心", "help"}, Case{"新手入门", "xsyd"}, Case{"关于Velkor", "about"}}) {
        SCOPED_TRACE(c.row);
        openSettings();
        ASSERT_TRUE(ui.tap(c.row));
        advance(ViewController::kTransitionDuration + 0.1);
        auto* web = dynamic_cast<BaseWebViewController*>(navigation->topViewController());
        ASSERT_NE(web, nullptr);
        // Each page row opens the base address plus /h5/ and the page's path, followed by the
        // user's query: user 9, seller 7 and the stored credential.
        EXPECT_EQ(web->urlString(),
                  service.baseUrl() + "/h5/" + c.page + "?UserId=9&SellerID=7&password=cred-xyz&OS=IOS");
        navigation->popToRoot(false);
    }
}

TEST_F(SettingsTest, TheUpgradeCheckOffersBothButtonsAndOpensOnlyWebAddresses) {
    struct Case {
        const char* name;
        nlohmann::json reply;
        bool prompt;
        const char* message;       // the toast when no prompt
        bool opened;               // "立即更新" hands the address to the system
    };
    // A prompt appears only when result is 1 and the reply carries tip, URL, Force, Version and
    // UpgradeFile. A result of 1 that lacks any of these shows 读取数据异常. A result of 0 shows its
    // tip. Both the forced and the unforced offer show two buttons.
    const Case cases[] = {
        {"offer", {{"result", 1}, {"tip", "新版本修复了若干问题"}, {"URL", "https://example.com/app"}, {"Force", false}, {"Version", "9.9"}, {"UpgradeFile", ""}},
         true, "", true},
        {"forced offer", {{"result", 1}, {"tip", "必须升级"}, {"URL", "http://example.com/app"}, {"Force", true}, {"Version", "9.9"}, {"UpgradeFile", ""}},
         true, "", true},
        {"offer of a local file", {{"result", 1}, {"tip", "升级"}, {"URL", "file:///etc/passwd"}, {"Force", false}, {"Version", "9.9"}, {"UpgradeFile", ""}},
         true, "", false},
        {"offer of a script", {{"result", 1}, {"tip", "升级"}, {"URL", "javascript:alert(1)"}, {"Force", false}, {"Version", "9.9"}, {"UpgradeFile", ""}},
         true, "", false},
        {"no upgrade", {{"result", 0}, {"tip", "当前已是最新版本"}}, false, "当前已是最新版本", false},
        {"offer that does not map", {{"result", 1}, {"tip", "有新版本"}}, false, "读取数据异常", false},
        {"offer without text",
         {{"result", 1}, {"URL", "http://example.com/app"}, {"Force", false}, {"Version", "9.9"}, {"UpgradeFile", ""}},
         false,
         "读取数据异常", false},
    };
    logIn(sampleUser());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("CheckUpgrade", c.reply);
        // The list of opened addresses grows across cases, so only the difference from this count
        // is checked.
        const size_t openedBefore = Application::shared().openedExternalURLs().size();
        SettingViewController& settings = openSettings();
        ASSERT_TRUE(ui.tap("当前版本"));
        auto sent = waitForRequests("CheckUpgrade");
        // The last CheckUpgrade request must carry the build's short version.
        EXPECT_EQ(sent.back().formMap()["Version"], VELKOR_SHORT_VERSION);
        if (c.prompt) {
            ASSERT_TRUE(runUntil([&] { return settings.upgradePrompt() != nullptr; }));
            // One second passes before the prompt's title and buttons are read.
            advance(1);
            auto prompt = settings.upgradePrompt();
            EXPECT_EQ(prompt->title(), "发现新版本");
            ASSERT_NE(prompt->button(0), nullptr);
            ASSERT_NE(prompt->button(1), nullptr) << "both buttons, forced or not";
            EXPECT_EQ(prompt->button(0)->currentTitle(), "下次提醒");
            EXPECT_EQ(prompt->button(1)->currentTitle(), "立即更新");
            EXPECT_NE(ui.find(c.reply["tip"].get<std::string>()), nullptr);
            if (std::string(c.name) == "offer") ui.snapshot("account_upgrade_prompt");
            ASSERT_TRUE(ui.tap("立即更新"));
            advance(1);
            // Both offers with http or https addresses hand their address to the system. The file
            // and javascript addresses open nothing, yet the prompt still closes.
            EXPECT_EQ(Application::shared().openedExternalURLs().size() - openedBefore, c.opened ? 1u : 0u);
            EXPECT_EQ(ui.find("发现新版本"), nullptr) << "the prompt closes";
        } else {
            ASSERT_TRUE(runUntil([&] { return keyWindowMessage() == c.message; }));
            EXPECT_EQ(settings.upgradePrompt(), nullptr);
        }
        EXPECT_FALSE(hasSpinner(*settings.view()));
        navigation->popToRoot(false);
        // Three seconds pass before the next case, so that this case's message does not match the
        // next case's wait.
        advance(3);
        service.clearRequests();
    }
}

// Settings closed while their upgrade check is on the way: the reply is not
// read (nothing logged for it, no message, no prompt), while a later check on
// the same road, answered after it, still completes.
TEST_F(SettingsTest, TheUpgradeReplyOfClosedSettingsIsNotRead) {
    const std::string lateText = "当前已是最新版本";
    const std::string laterText = "已是最新版本";
    // The held reply is served once, to the first check. The unheld reply answers every later
    // check.
    ScriptedReply late = ScriptedReply::json({{"result", 0}, {"tip", lateText}});
    late.heldBy = "closed screen";
    ScriptedReply later = ScriptedReply::json({{"result", 0}, {"tip", laterText}});
    service.replyOnce("CheckUpgrade", late);
    service.reply("CheckUpgrade", later);
    logIn(sampleUser());

    // Verbose logging is on while stderr is captured, so handled replies show in the log.
    // QuietAgain turns verbosity off again when the test's scope ends, including on an early
    // return.
    log::setVerbose(true);
    struct QuietAgain {
        ~QuietAgain() { log::setVerbose(false); }
    } quietAgain;
    testing::internal::CaptureStderr();

    openSettings();
    ASSERT_TRUE(ui.tap("当前版本"));
    waitForRequests("CheckUpgrade");
    EXPECT_TRUE(hasSpinner(*screen->view()));
    // The weak pointer confirms the closed screen is freed before its reply is let through.
    std::weak_ptr<SettingViewController> closed = screen;
    navigation->popToRoot(false);
    screen.reset();
    advance(ViewController::kTransitionDuration + 0.1);
    ASSERT_TRUE(closed.expired()) << "the closed settings screen is gone";
    // The closed screen's reply is written before the later check goes.
    service.release("closed screen");
    // Waits until the held reply has been delivered, so the second check cannot be answered before
    // it.
    ASSERT_TRUE(service.waitUntilAnswered("closed screen"));

    SettingViewController& again = openSettings();
    ASSERT_TRUE(ui.tap("当前版本"));
    // Records whether the late text showed at any poll, not only at the end.
    bool sawLate = false;
    ASSERT_TRUE(runUntil([&] {
        if (keyWindowMessage() == lateText) sawLate = true;
        return keyWindowMessage() == laterText;
    }));
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(sawLate) << "the closed screen's failure ran";
    EXPECT_EQ(again.upgradePrompt(), nullptr);
    EXPECT_FALSE(hasSpinner(*again.view()));
    EXPECT_EQ(service.requestsFor("CheckUpgrade").size(), 2u);
    // Only the later reply was read: one refusal of the road in the log.
    size_t refusals = 0;
    for (size_t at = log.find("CheckUpgrade failed"); at != std::string::npos;
         at = log.find("CheckUpgrade failed", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 1u) << log;
}

TEST_F(SettingsTest, FeedbackIsTrimmedRefusedWhenEmptyAndEmptiedWhenSent) {
    struct Case {
        const char* name;
        std::string typed;
        nlohmann::json reply;
        std::optional<std::string> question;  // what reaches the service
        const char* message;
        std::string left;                     // the text after the reply
    };
    // Text that is empty or only whitespace is never sent and stays in the box untouched. Other
    // text is trimmed before sending and reaches the form field unchanged, even with &, = and %.
    // The box empties only when the service accepts the text.
    const Case cases[] = {
        {"empty", "", {{"result", 1}}, std::nullopt, "请填写反馈内容", ""},
        {"spaces and newlines", "  \n\n  ", {{"result", 1}}, std::nullopt, "请填写反馈内容", "  \n\n  "},
        {"surrounding spaces", "  拨号后没有回拨 \n", {{"result", 1}, {"tip", ""}}, "拨号后没有回拨", "提交成功", ""},
        {"characters that need escaping", "a&b=c+d e%20 话费?", {{"result", 1}, {"tip", ""}}, "a&b=c+d e%20 话费?",
         "提交成功", ""},
        {"refused", "网络太慢", {{"result", 0}, {"tip", "提交失败，请稍后再试"}}, "网络太慢", "提交失败，请稍后再试",
         "网络太慢"},
    };
    logIn(sampleUser());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("Feedback", c.reply);
        FeedBackViewController& form = openFeedback();
        EXPECT_EQ(form.title(), "意见反馈");
        // For the empty case, nothing is typed and submit is tapped straight away.
        if (!c.typed.empty()) {
            ASSERT_TRUE(ui.tap(form.textView().get()));
            ASSERT_TRUE(ui.type(c.typed));
        }
        ASSERT_TRUE(ui.tap("提交"));
        ASSERT_TRUE(runUntil([&] { return keyWindowMessage() == c.message; }));
        settle();
        auto sent = service.requestsFor("Feedback");
        if (c.question) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].formMap()["Question"], *c.question);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(form.textView()->text(), c.left);
        // An emptied box must show its placeholder again.
        if (c.left.empty()) {
            EXPECT_TRUE(form.textView()->isShowingPlaceholder());
        }
        navigation->popToRoot(false);
        advance(3);
        service.clearRequests();
    }
}

// The leftmost and rightmost columns, in points from the screen's left,
// where the screen shows something darker than the white ground inside
// `band` (screen points); nullopt when nothing is drawn there.
std::optional<std::pair<double, double>> inkColumns(const Image& screen, const Rect& band) {
    const double scale = screen.scale();
    std::optional<std::pair<double, double>> found;
    // Scans the band one pixel column at a time. The first column with ink sets both ends, and
    // each later inked column moves the right end. For example, at scale 2 a band from x 10 to 20
    // covers pixel columns 20 to 39, and ink found in column 25 is reported at 12.5 points.
    for (int x = int(band.x * scale); x < int(band.maxX() * scale); ++x) {
        for (int y = int(band.y * scale); y < int(band.maxY() * scale); ++y) {
            const Color c = screen.pixel(x, y);
            // A pixel counts as ink when its three channels sum below 2.4, so pixels only slightly
            // off white are passed over.
            if (c.red + c.green + c.blue < 2.4f) {
                const double at = x / scale;
                if (!found) found = std::make_pair(at, at);
                found->second = at;
                // One inked pixel settles the column, so the rest of it is not scanned.
                break;
            }
        }
    }
    return found;
}

TEST_F(SettingsTest, FeedbackTextKeepsClearOfTheScreenEdges) {
    logIn(sampleUser());
    FeedBackViewController& form = openFeedback();
    const Rect box = form.textView()->convertRect(form.textView()->bounds(), nullptr);
    const Rect button = ui.find("提交")->convertRect(ui.find("提交")->bounds(), nullptr);
    struct Case {
        const char* name;
        std::string typed;
    };
    const Case cases[] = {{"placeholder", ""}, {"a long text", std::string(60, 'W')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.textView()->setText(c.typed);
        settle();
        // A 40-point band from just inside the box's top covers the first lines of the placeholder
        // or of the typed text.
        auto ink = inkColumns(*ui.screenImage(), Rect{box.x, box.y + 2, box.width, 40});
        ASSERT_TRUE(ink) << "the text shows";
        // The half-point tolerance absorbs the rounding of pixel columns to points.
        EXPECT_GE(ink->first, button.x - 0.5) << "the text starts where the button does";
        EXPECT_LE(ink->second, button.maxX() + 0.5) << "and wraps before its right edge";
    }
    ui.snapshot("account_feedback_text_inset");
}

TEST_F(SettingsTest, FeedbackIsHeldToItsLimitAndTakesAnyCharacter) {
    service.reply("Feedback", nlohmann::json{{"result", 1}, {"tip", ""}});
    logIn(sampleUser());
    FeedBackViewController& form = openFeedback();
    ui.snapshot("account_feedback");
    ASSERT_TRUE(ui.tap(form.textView().get()));
    // Ten thousand characters are typed, but the box keeps kMaxLength of them, counted as UTF-8
    // characters rather than bytes.
    ASSERT_TRUE(ui.type(std::string(10000, 'x')));
    EXPECT_EQ(utf8::length(form.textView()->text()), FeedBackViewController::kMaxLength);
    form.textView()->setText("");
    // The two control bytes are dropped while typing, while the emoji and the Chinese text are
    // kept and sent as they are.
    ASSERT_TRUE(ui.type(std::string("😀意见\x01\x1b反馈")));
    EXPECT_EQ(form.textView()->text(), "😀意见反馈") << "control characters are not typed";
    ASSERT_TRUE(ui.tap("提交"));
    auto sent = waitForRequests("Feedback");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formMap()["Question"], "😀意见反馈");
}

} // namespace
} // namespace vk::test
