/*
 * Drives the calling overlay through its life on a simulated clock and a scripted service. Opening
 * places the call, writes one history record and puts the overlay on the key window. The Call
 * reply then moves it to waiting or failed, while hang-up, exit, redial and the app becoming
 * active close or restart it. SetUp gives every test the same successful Call, CancelCall and
 * picture-ad replies, a white key window and a recording delegate, and single tests override a
 * reply once with replyOnce. Checks read the overlay's accessors, the stored records, the recorded
 * requests, the analytics events and pixel colours of screen captures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calling/CallingView.h"
#include "calling/CallingViewDelegate.h"
#include "calling/PointMovingView.h"
#include "model/CallHistoryDBHelper.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/device/Device.h"
#include "platform/render/Image.h"
#include "platform/storage/FileIO.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "service/ADShareModuleData.h"
#include "support/ColorMatch.h"
#include "support/ServiceTest.h"
#include "text/DateHelpers.h"

using namespace vk;
using vk::test::colorNear;

namespace {

// Expected colours for pixel checks, compared through colorNear with a tolerance; kOverlay is what
// shows at points where no subview is drawn.
const Color kOverlay = Color::rgba(0.129f, 0.133f, 0.129f);
const Color kRed = Color::rgba(1, 0, 0);
// kCallingBlue is checked on the redial button and on the highlighted dot, while kAdColor fills
// the solid picture the ad request serves.
const Color kCallingBlue = Color::rgba(0x28 / 255.f, 0xa0 / 255.f, 0xec / 255.f);
const Color kAdColor = Color::rgba(0xf5 / 255.f, 0xa6 / 255.f, 0x23 / 255.f);

// Frames computed along another road than the layout's: equal up to rounding.
::testing::AssertionResult sameFrame(const Rect& actual, const Rect& expected) {
    // An absolute tolerance of 1e-6 per field covers a value such as 568 - 80 * 568 / 480 computed
    // in another order, while any real layout difference fails and prints all four values of both
    // frames.
    auto close = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    if (close(actual.x, expected.x) && close(actual.y, expected.y) && close(actual.width, expected.width) &&
        close(actual.height, expected.height))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame {" << actual.x << ", " << actual.y << ", " << actual.width
                                         << ", " << actual.height << "}, expected {" << expected.x << ", "
                                         << expected.y << ", " << expected.width << ", " << expected.height << "}";
}

// Counts how often the overlay asks its opener to remove it; the tests expect exactly one call per
// overlay, whichever closing paths were taken.
struct RecordingDelegate : CallingViewDelegate {
    int closed = 0;
    void removeCallingViewAfterRequest() override { ++closed; }
};

class CallingViewTest : public vk::test::ServiceTest {
protected:
    // Every test starts with a successful Call, a CancelCall that succeeds, and a picture-ad list
    // whose single row points at a 320x260 solid PNG served by the same service, so the ad view
    // can load a real image.
    void SetUp() override {
        ServiceTest::SetUp();
        AnalyticsClient::shared().reset();
        service.reply("Call", nlohmann::json{{"result", 1}, {"tip", "呼叫成功"}});
        service.reply("CancelCall", nlohmann::json{{"result", 1}, {"tip", ""}});
        service.file("/ads/call.png", Image::solid(kAdColor, {320, 260})->pngData(), "image/png");
        service.reply("PicAdvertList",
                      nlohmann::json{{"result", 1},
                                     {"tip", ""},
                                     {"rows",
                                      {{{"ID", 9},
                                        {"PicName", "通话广告"},
                                        {"PicFile", service.baseUrl() + "/ads/call.png"},
                                        {"URL", ""},
                                        {"Minute", 0},
                                        {"SellerName", "Seller"},
                                        {"ViewTime", ""}}}}});
        // The overlay attaches itself to the key window, so a visible key window must exist before
        // any open.
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
        // The fixture holds the test's strong reference to the delegate, and the overlay receives
        // it through open().
        delegate = std::make_shared<RecordingDelegate>();
    }

    // The window is released before the service shuts down, and analytics are cleared again so
    // that events do not carry over into the next test.
    void TearDown() override {
        window.reset();
        AnalyticsClient::shared().reset();
        ServiceTest::TearDown();
    }

    // The overlay comes back as a weak pointer, so its expiry after a close shows that the overlay
    // was removed and freed.
    std::weak_ptr<CallingView> open(const std::optional<std::string>& name, const std::string& number) {
        return CallingView::open(name, number, delegate);
    }

    // A failed read yields an empty list here; the damaged-file test reads the result itself to
    // see the failure.
    static std::vector<CallHistoryModel> records() {
        return CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecords().valueOr({});
    }

    // Counts ClickCall analytics events; each placed call, the first or a redial, adds one.
    static int clickCalls() {
        int count = 0;
        for (const auto& name : AnalyticsClient::shared().events()) count += name == "ClickCall" ? 1 : 0;
        return count;
    }

    // Waits on the main loop until the state label shows the given text, the visible sign that a
    // Call reply has been handled.
    bool waitForState(const CallingView& view, const std::string& text) {
        return runUntil([&] { return view.callStateLabel()->text() == text; });
    }

    // Sends one more request after everything else and waits for its
    // outcome, so that what the overlay sent before it has had its time to
    // reach the double (a request that should not go out, or a second one).
    void waitForQuiet() {
        // The marker request gets a successful reply of its own, so its success callback completes
        // the outcome; the assertion fails if it never does.
        vk::test::Outcome<std::optional<RootModel>> marker;
        service.reply("RuleList", nlohmann::json{{"result", 1}, {"tip", "marker"}});
        ADShareModuleData::requestRuleWithAdvertPosID(AdvertPosShareRule, nullptr, marker.success(),
                                                      marker.failure());
        ASSERT_TRUE(runUntil([&] { return marker.done(); }));
        settle();
    }

    // The colour at a screen point of what the screen shows (scale 2).
    static Color at(const Image& image, Point p) { return image.pixel(int(p.x * 2), int(p.y * 2)); }

    std::shared_ptr<Window> window;
    std::shared_ptr<RecordingDelegate> delegate;
};

// The shown name is looked up from the leading digits of the number whenever the given name is
// missing, empty or the default unknown-caller name. Leading zeros are skipped, while a number
// starting with anything else, or too long for an integer, finds nothing and shows the default
// name.
TEST_F(CallingViewTest, NameRules) {
    struct Case {
        std::optional<std::string> given;
        std::string number;
        std::string shown;
    };
    const Case cases[] = {
        {std::nullopt, "10086", "中国移动客服"},
        {"", "10086", "中国移动客服"},
        {"陌生人", "10010", "中国联通客服"},         // the stranger's name itself is looked up
        {std::nullopt, "10000-2", "中国电信客服"},   // leading digits only
        {std::nullopt, "010011", "中国联通充值"},    // leading zeros count for nothing
        {"张三", "10086", "张三"},                   // a known name is kept
        {std::nullopt, "13800138000", "陌生人"},
        {"", "", "陌生人"},                          // no number at all
        {std::nullopt, "+10001", "陌生人"},          // no leading digit: 0
        {std::nullopt, " 10086", "陌生人"},
        {std::nullopt, "99999999999999999999910086", "陌生人"},  // too long for any integer
    };
    // Records accumulate across cases because closing an overlay does not delete its record, so
    // the count must grow by exactly one per open.
    std::size_t expectedRecords = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number + " / " + c.given.value_or("<none>"));
        auto weak = open(c.given, c.number);
        auto view = weak.lock();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->phoneName(), c.shown);
        EXPECT_EQ(view->nameLabel()->text(), c.shown);
        EXPECT_EQ(view->phoneNumber(), c.number);
        EXPECT_EQ(view->phoneLabel()->text(), c.number);
        auto stored = records();
        ASSERT_EQ(stored.size(), ++expectedRecords);
        EXPECT_EQ(stored.back().CallNoName, c.shown);
        EXPECT_EQ(stored.back().CallNo, c.number);
        // Closes this overlay at once, so the next case opens on an empty window.
        view->enterBackgroundNotification();
    }
}

// Opening works synchronously: the record, the analytics event, the overlay on the window and
// proximity monitoring all exist before the main loop runs.
TEST_F(CallingViewTest, OpeningPlacesTheCallAndWritesOneRecordBeforeAnyReply) {
    auto weak = open(std::nullopt, "10086");
    auto view = weak.lock();
    ASSERT_NE(view, nullptr);

    // Nothing has run on the main loop yet, so no reply can have arrived.
    auto stored = records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].CallNoName, "中国移动客服");
    EXPECT_EQ(stored[0].CallNo, "10086");
    // The clock has not been advanced, so the opening moment formatted to the second equals now.
    EXPECT_EQ(stored[0].CallTime, DateHelpers::toString(clock->now(), "yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(stored[0].Minute, 0);
    // Minute 0 and Type 0 are the values a freshly placed call is stored with.
    EXPECT_EQ(stored[0].Type, 0);
    EXPECT_EQ(clickCalls(), 1);

    // On the key window, above everything, covering the screen.
    EXPECT_EQ(view->superview(), window.get());
    EXPECT_EQ(window->subviews().back().get(), view.get());
    // The overlay fills the whole 320x568 screen.
    EXPECT_TRUE(sameFrame(view->frame(), Rect{0, 0, 320, 568}));
    EXPECT_EQ(view->state(), CallingView::State::Dialling);
    EXPECT_EQ(view->callStateLabel()->text(), "正在拨号中");
    EXPECT_TRUE(Device::current().isProximityMonitoringEnabled());

    // The Call and PicAdvertList requests are only checked once they have arrived; the ad request
    // asks for position 2 and sends no Sn field.
    auto calls = waitForRequests("Call");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("PhoneNo"), "10086");
    auto ads = waitForRequests("PicAdvertList");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].value("AdvertPosID"), "2");
    EXPECT_FALSE(ads[0].has("Sn"));

    // The successful reply brings the overlay to waiting and adds no second record.
    ASSERT_TRUE(waitForState(*view, "请等待接听"));
    EXPECT_EQ(records().size(), 1u);
}

// A history file that cannot be read as a database must not stop the call: the request still goes
// out and the overlay reaches waiting, and the file's bytes stay exactly as written.
TEST_F(CallingViewTest, ACallIsStillPlacedWhenTheRecordsCannotBeWrittenAndTheFileIsKept) {
    const auto file = CallHistoryDBHelper::sharedCallHistoryDBHelper().filePath();
    // 4096 repeated bytes followed by text make a file the records helper cannot read.
    const std::string damaged = std::string(4096, '\x5a') + "not a database";
    ASSERT_TRUE(writeFileAtomically(file, damaged));

    auto view = open(std::nullopt, "10086").lock();
    ASSERT_NE(view, nullptr);
    auto calls = waitForRequests("Call");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("PhoneNo"), "10086");
    ASSERT_TRUE(waitForState(*view, "请等待接听"));
    EXPECT_FALSE(CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecords().ok());
    EXPECT_EQ(readFile(file), damaged) << "the damaged records are kept as they were";
}

// Waits until the ad view holds an image wider than one pixel, so the downloaded 320x260 picture
// has been applied before the screen is captured.
TEST_F(CallingViewTest, WaitingState) {
    auto weak = open("李四", "13912345678");
    auto view = weak.lock();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitForState(*view, "请等待接听"));
    EXPECT_EQ(view->state(), CallingView::State::Waiting);
    ASSERT_TRUE(runUntil([&] {
        auto image = view->adView()->image();
        return image && image->pixelWidth() > 1;
    }));

    // The dots go on, one wide hang-up button, no redial.
    EXPECT_FALSE(view->pointAnimationView()->isHidden());
    // One second on, the dots' timer has stepped once, from the first dot to the second.
    advance(1.0);
    EXPECT_EQ(view->pointAnimationView()->selectedIndex(), 1);
    EXPECT_EQ(view->backBtn()->currentTitle(), "挂断");
    // With s = 568 / 480 the button sits 80 * s ≈ 94.67 points above the bottom, so y ≈ 473.33, x
    // is 50 and the width is 320 - 100 = 220.
    EXPECT_TRUE(sameFrame(view->backBtn()->frame(), Rect{50, 568 - 80 * 568 / 480.0, 220, 50}));
    EXPECT_TRUE(view->repeatBtn()->isHidden());
    EXPECT_NE(ui.find("挂断"), nullptr);
    EXPECT_EQ(ui.find("重拨"), nullptr);
    EXPECT_NE(ui.find("李四"), nullptr);
    EXPECT_NE(ui.find("13912345678"), nullptr);

    // at() doubles screen points for the scale-2 capture, so the point (8, 8) reads pixel (16,
    // 16).
    ASSERT_FALSE(ui.snapshot("call_overlay_waiting").empty());
    auto screen = ui.screenImage();
    ASSERT_NE(screen, nullptr);
    const Rect back = view->backBtn()->frame();
    const Rect ad = view->adView()->frame();
    const Rect dots = view->pointAnimationView()->frame();
    // (8, 8) lies outside every subview, and (back.x + 12, back.y + 25) is inside the hang-up
    // button near its left end and halfway down its 50-point height.
    EXPECT_TRUE(colorNear(at(*screen, {8, 8}), kOverlay));
    EXPECT_TRUE(colorNear(at(*screen, {back.x + 12, back.y + 25}), kRed));
    EXPECT_TRUE(colorNear(at(*screen, {ad.x + ad.width / 2, ad.y + ad.height / 2}), kAdColor));
    // The highlighted dot (the second, after one step) is in the primary colour.
    EXPECT_TRUE(colorNear(at(*screen, {dots.x + 15 + 5, dots.y + 5}), kCallingBlue, 0.08f));
}

// The first Call fails and the second is held until the test releases it under the name redial, so
// the redialling state can be inspected before the success arrives.
TEST_F(CallingViewTest, FailureOffersExitAndRedialThenRedialCallsAgainWithoutARecord) {
    service.replyOnce("Call", vk::test::ScriptedReply::json({{"result", 0}, {"tip", "余额不足"}}));
    // The redial's answer comes late, so the overlay is seen dialling again first.
    auto lateAnswer = vk::test::ScriptedReply::json({{"result", 1}, {"tip", "呼叫成功"}});
    lateAnswer.heldBy = "redial";
    service.replyOnce("Call", lateAnswer);
    auto weak = open(std::nullopt, "13800138000");
    auto view = weak.lock();
    ASSERT_NE(view, nullptr);
    // In the failed state the dots are hidden but their timer is kept, and both the exit and the
    // redial buttons show.
    ASSERT_TRUE(waitForState(*view, "拨打失败"));
    EXPECT_EQ(view->state(), CallingView::State::Failed);
    ASSERT_TRUE(runUntil([&] {
        auto image = view->adView()->image();
        return image && image->pixelWidth() > 1;
    }));
    EXPECT_EQ(ui.find("余额不足"), nullptr);  // the server's message is not shown
    EXPECT_EQ(view->backBtn()->currentTitle(), "退出");
    EXPECT_FALSE(view->repeatBtn()->isHidden());
    EXPECT_EQ(view->repeatBtn()->alpha(), 1);
    EXPECT_TRUE(view->pointAnimationView()->isHidden());
    EXPECT_NE(view->pointAnimationView()->animationTimer(), nullptr);

    // "退出" left and "重拨" right with 20-point margins and gap, over 0.5 s.
    const double y = 568 - 80 * 568 / 480.0;
    // The buttons move over 0.5 s and are still animating halfway. At the end each is (320 - 3 *
    // 20) / 2 = 130 wide, at x 20 and at x 20 + 130 + 20 = 170.
    advance(0.25);
    EXPECT_TRUE(view->backBtn()->isAnimating());
    advance(0.25);
    EXPECT_TRUE(sameFrame(view->backBtn()->frame(), Rect{20, y, 130, 50}));
    EXPECT_TRUE(sameFrame(view->repeatBtn()->frame(), Rect{170, y, 130, 50}));

    ASSERT_FALSE(ui.snapshot("call_overlay_failed").empty());
    auto screen = ui.screenImage();
    ASSERT_NE(screen, nullptr);
    const Rect dots = view->pointAnimationView()->frame();
    // 32 lies inside the exit button and 288 inside the redial button, each 12 points in from its
    // outer edge and halfway down.
    EXPECT_TRUE(colorNear(at(*screen, {32, y + 25}), kRed));
    EXPECT_TRUE(colorNear(at(*screen, {288, y + 25}), kCallingBlue));
    EXPECT_TRUE(colorNear(at(*screen, {dots.x + 5, dots.y + 5}), kOverlay));  // no dots

    // Tapping redial returns to dialling at once, before any reply, and the single wide hang-up
    // button moves back into place over another 0.5 s.
    ASSERT_TRUE(ui.tap("重拨"));
    EXPECT_EQ(view->state(), CallingView::State::Dialling);
    EXPECT_EQ(view->callStateLabel()->text(), "正在拨号中");
    EXPECT_EQ(view->backBtn()->currentTitle(), "挂断");
    EXPECT_TRUE(view->repeatBtn()->isHidden());
    EXPECT_FALSE(view->pointAnimationView()->isHidden());
    advance(0.5);
    EXPECT_TRUE(sameFrame(view->backBtn()->frame(), Rect{50, y, 220, 50}));

    // The second Call goes to the same number, and once it is released its success brings the
    // overlay to waiting.
    auto calls = waitForRequests("Call", 2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].value("PhoneNo"), "13800138000");
    service.release("redial");
    ASSERT_TRUE(waitForState(*view, "请等待接听"));
    EXPECT_EQ(view->state(), CallingView::State::Waiting);
    // A redial adds a second ClickCall event but no second history record.
    EXPECT_EQ(clickCalls(), 2);
    auto stored = records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].CallNoName, "陌生人");
    EXPECT_EQ(ui.find("重拨"), nullptr);
}

// Both the hang-up while waiting and the exit after a failure send one CancelCall and fade the
// overlay out over 0.5 s. Only after the fade is it removed and the delegate told.
TEST_F(CallingViewTest, HangUpAndExitSendCancelCallOnceAndCloseAfterTheFade) {
    struct Case {
        const char* name;
        int callResult;
        const char* button;
    };
    const Case cases[] = {
        {"hang-up while waiting", 1, "挂断"},
        {"exit after a failure", 0, "退出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and the delegate counter are reset so that each case counts only its own.
        service.clearRequests();
        delegate->closed = 0;
        // The reply to CancelCall never comes: the overlay does not wait for it.
        service.replyOnce("CancelCall", vk::test::ScriptedReply{.body = "", .dropConnection = true});
        service.replyOnce("Call", vk::test::ScriptedReply::json({{"result", c.callResult}, {"tip", "x"}}));
        auto weak = open("王五", "13512345678");
        // Waits until the Call reply has moved the overlay out of dialling, then lets the button
        // animation finish so the tapped button is in its final place.
        ASSERT_TRUE(runUntil([&] {
            auto view = weak.lock();
            return view && view->state() != CallingView::State::Dialling;
        }));
        advance(0.5);

        ASSERT_TRUE(ui.tap(c.button));
        {
            auto view = weak.lock();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->superview(), window.get());
            // Halfway through the fade the alpha lies strictly between its ends, the overlay is
            // still attached and the delegate has not been told.
            advance(0.25);
            EXPECT_GT(view->presentationAlpha(), 0.05);
            EXPECT_LT(view->presentationAlpha(), 0.95);
            EXPECT_EQ(delegate->closed, 0);
            view->backBtnClicked();  // a second tap while fading sends nothing more
            advance(0.25);
            // At the end of the fade the overlay is detached and closed, and its dots' timer is
            // removed.
            EXPECT_EQ(view->superview(), nullptr);
            EXPECT_EQ(view->state(), CallingView::State::Closed);
            EXPECT_EQ(view->pointAnimationView()->animationTimer(), nullptr);
        }
        EXPECT_TRUE(weak.expired());  // nothing else holds a closed overlay
        EXPECT_EQ(delegate->closed, 1);
        // Closing turns proximity monitoring off again.
        EXPECT_FALSE(Device::current().isProximityMonitoringEnabled());

        // Waiting for the CancelCall and then for the marker request means that any second
        // CancelCall or Call would already be counted.
        waitForRequests("CancelCall");
        waitForQuiet();
        EXPECT_EQ(service.requestsFor("CancelCall").size(), 1u);
        EXPECT_EQ(service.requestsFor("Call").size(), 1u);
        EXPECT_EQ(records().size(), 1u);
        EXPECT_EQ(delegate->closed, 1);
        // The record is deleted so that the next case again expects exactly one.
        CallHistoryDBHelper::sharedCallHistoryDBHelper().delRecordAtTableWith(records().at(0).recordID);
    }
}

// The app becoming active while the call waits removes the overlay at once, with no fade and no
// CancelCall, and tells the delegate once.
TEST_F(CallingViewTest, BecomingActiveRemovesTheOverlayAtOnceWithoutCancelCall) {
    auto weak = open(std::nullopt, "10086");
    {
        auto view = weak.lock();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitForState(*view, "请等待接听"));
    }
    // Waits for the ad request so that the overlay's opening requests are out before the app
    // leaves and returns.
    waitForRequests("PicAdvertList");
    ui.leaveAndReturn();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(window->subviews().size(), 0u);
    EXPECT_EQ(delegate->closed, 1);
    EXPECT_EQ(ui.find("挂断"), nullptr);

    waitForQuiet();
    EXPECT_TRUE(service.requestsFor("CancelCall").empty());
    // A second return to the app tells nobody again.
    ui.leaveAndReturn();
    EXPECT_EQ(delegate->closed, 1);
}

// A return to the app during the fade ends the fade at once, and the fade's own end, passed by
// advance(1.0), must not tell the delegate again. The CancelCall sent by the tap still goes out
// exactly once.
TEST_F(CallingViewTest, BecomingActiveDuringTheFadeClosesAtOnceAndTellsTheDelegateOnce) {
    auto weak = open("周九", "13300000000");
    weak.lock()->backBtnClicked();
    advance(0.25);
    ASSERT_FALSE(weak.expired());
    ui.leaveAndReturn();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(delegate->closed, 1);
    advance(1.0);
    EXPECT_EQ(delegate->closed, 1);
    waitForRequests("CancelCall");
    waitForQuiet();
    EXPECT_EQ(service.requestsFor("CancelCall").size(), 1u);
}

// Opening with an empty delegate, or with one released after opening, still works: both overlays
// close on the return to the app, and each wrote its record.
TEST_F(CallingViewTest, AnOpenerWithoutADelegateOrAGoneDelegateIsToldNothing) {
    auto first = CallingView::open("A", "13800000001", {});
    ASSERT_FALSE(first.expired());
    auto gone = std::make_shared<RecordingDelegate>();
    auto second = CallingView::open("B", "13800000002", gone);
    // Drops the test's only reference before the close, so closing the second overlay must go
    // through with a delegate that may no longer exist.
    gone.reset();
    ui.leaveAndReturn();
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(records().size(), 2u);
}

// The Call reply arrives only after the overlay was closed, and whatever it says, the closed
// overlay keeps its dialling texts and buttons, its dots stay on the first dot and no ad image is
// set. An overlay that nothing keeps is freed, and its ad request may never go out.
TEST_F(CallingViewTest, RepliesAndTicksAfterTheOverlayClosedChangeNothing) {
    struct Case {
        const char* name;
        int callResult;
        bool keepOverlay;  // whether something still holds the closed overlay
    };
    const Case cases[] = {
        {"failure, overlay kept", 0, true},
        {"success, overlay kept", 1, true},
        {"failure, overlay released", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        service.replyOnce("Call", vk::test::ScriptedReply::json({{"result", c.callResult}, {"tip", "x"}}));
        auto weak = open(std::nullopt, "13700000000");
        std::shared_ptr<CallingView> kept = c.keepOverlay ? weak.lock() : nullptr;
        // Hang up before the main loop has run: the reply can only come later.
        weak.lock()->backBtnClicked();
        // The full 0.5 s fade, after which the overlay is detached.
        advance(0.5);
        EXPECT_TRUE(c.keepOverlay || weak.expired());
        waitForRequests("Call");
        // A released overlay's picture-ad request goes with it.
        if (c.keepOverlay) waitForRequests("PicAdvertList");
        waitForQuiet();
        advance(3.0);  // dots' ticks after the close
        if (kept) {
            EXPECT_EQ(kept->state(), CallingView::State::Closed);
            EXPECT_EQ(kept->callStateLabel()->text(), "正在拨号中");
            EXPECT_EQ(kept->backBtn()->currentTitle(), "挂断");
            EXPECT_TRUE(kept->repeatBtn()->isHidden());
            EXPECT_FALSE(kept->pointAnimationView()->isHidden());
            EXPECT_EQ(kept->pointAnimationView()->selectedIndex(), 0);
            // The picture ad that answered after the close is not loaded.
            EXPECT_EQ(kept->adView()->image(), nullptr);
        }
        // In every case the window is left empty.
        EXPECT_EQ(window->subviews().size(), 0u);
    }
}

// The brightness saved on the first near is what the next far restores. Repeated nears, unpaired
// fars and notifications whose near value is not a boolean must not change it.
TEST_F(CallingViewTest, ProximityDimsAndRestoresTheBrightnessFromBeforeTheFirstNear) {
    auto& device = Device::current();
    device.setBrightness(0.7);
    auto weak = open("赵六", "13600000000");
    ASSERT_FALSE(weak.expired());
    ASSERT_TRUE(device.isProximityMonitoringEnabled());

    // Going near dims the screen to 0 and keeps the 0.7 for later.
    device.simulateProximity(true);
    EXPECT_EQ(device.brightness(), 0);
    // A second "near" (the sensor repeating itself) must not remember the dark screen.
    NotificationCenter::defaultCenter().post(proximityStateDidChangeNotification, &device, {{"near", true}});
    EXPECT_EQ(device.brightness(), 0);
    device.simulateProximity(false);
    EXPECT_DOUBLE_EQ(device.brightness(), 0.7);
    // A "far" without a "near" before it changes nothing.
    device.setBrightness(0.4);
    NotificationCenter::defaultCenter().post(proximityStateDidChangeNotification, &device, {{"near", false}});
    EXPECT_DOUBLE_EQ(device.brightness(), 0.4);
    // A notification without a readable state reads the sensor itself.
    NotificationCenter::defaultCenter().post(proximityStateDidChangeNotification, &device, {{"near", "yes"}});
    EXPECT_DOUBLE_EQ(device.brightness(), 0.4);
}

// Both closing paths, the hang-up with its fade and the app becoming active, restore the
// brightness saved at near and stop proximity monitoring.
TEST_F(CallingViewTest, ClosingWhileNearGivesTheBrightnessBack) {
    struct Case {
        const char* name;
        bool hangUp;  // else the app becomes active again
    };
    const Case cases[] = {{"hang-up", true}, {"app active again", false}};
    auto& device = Device::current();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.setBrightness(0.6);
        auto weak = open("钱七", "13500000000");
        device.simulateProximity(true);
        ASSERT_EQ(device.brightness(), 0);
        if (c.hangUp) {
            weak.lock()->backBtnClicked();
            advance(0.5);
        } else {
            ui.leaveAndReturn();
        }
        EXPECT_TRUE(weak.expired());
        EXPECT_DOUBLE_EQ(device.brightness(), 0.6);
        EXPECT_FALSE(device.isProximityMonitoringEnabled());

        // The next overlay starts afresh: a "far" restores nothing old.
        device.setBrightness(0.9);
        auto next = open("孙八", "13400000000");
        NotificationCenter::defaultCenter().post(proximityStateDidChangeNotification, &device, {{"near", false}});
        EXPECT_DOUBLE_EQ(device.brightness(), 0.9);
        // Closing at once leaves the next case an empty window.
        next.lock()->enterBackgroundNotification();
        EXPECT_TRUE(next.expired());
    }
}

// create lays out an overlay for the given frame without placing a call, and every vertical
// measure scales by s = height / 480.
TEST_F(CallingViewTest, LayoutScalesWithTheScreenHeight) {
    struct Case {
        double width, height;
    };
    const Case cases[] = {{320, 480}, {320, 568}, {375, 667}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto view = CallingView::create(Rect{0, 0, c.width, c.height});
        // For 320x480, s = 1: the name sits at y 40, the number at 62, the state at 87, the dots
        // at 40 + 22 + 50 + 10 = 122, the 220-high ad at 122 + 10 + 15 = 147, and the buttons at
        // 480 - 80 = 400.
        const double s = c.height / 480;
        const double W = c.width;
        EXPECT_TRUE(sameFrame(view->nameLabel()->frame(), Rect{0, 40 * s, W, 22}));
        EXPECT_TRUE(sameFrame(view->phoneLabel()->frame(), Rect{0, 40 * s + 22, W, 25 * s}));
        EXPECT_EQ(view->phoneLabel()->numberOfLines(), 2);
        EXPECT_TRUE(sameFrame(view->callStateLabel()->frame(), Rect{0, 40 * s + 22 + 25 * s, W, 25 * s}));
        const double dotsY = 40 * s + 22 + 50 * s + 10;
        // The 80-point dots row is centred: (320 - 80) / 2 = 120 on a 320 width.
        EXPECT_TRUE(sameFrame(view->pointAnimationView()->frame(), Rect{(W - 80) / 2, dotsY, 80, 10}));
        EXPECT_TRUE(sameFrame(view->adView()->frame(), Rect{0, dotsY + 10 + 15 * s, W, 220 * s}));
        EXPECT_TRUE(sameFrame(view->backBtn()->frame(), Rect{50, c.height - 80 * s, W - 100, 50}));
        // The hidden redial button starts at W - 180 with width (W - 60) / 2, which is x 140 and
        // width 130 on a 320 width; after a failure it ends at x 170.
        EXPECT_TRUE(sameFrame(view->repeatBtn()->frame(), Rect{W - 180, c.height - 80 * s, (W - 60) / 2, 50}));
        EXPECT_EQ(view->backBtn()->cornerRadius(), 25);
        EXPECT_TRUE(view->backBtn()->clipsToBounds());
        EXPECT_NE(view->backBtn()->currentImage(), nullptr);
        EXPECT_EQ(view->nameLabel()->text(), "陌生人");
        EXPECT_EQ(view->callStateLabel()->text(), "正在拨号中");
        EXPECT_TRUE(view->repeatBtn()->isHidden());
        // Subviews in their order, the buttons in front.
        ASSERT_EQ(view->subviews().size(), 7u);
        EXPECT_EQ(view->subviews()[5].get(), view->backBtn().get());
        EXPECT_EQ(view->subviews()[6].get(), view->repeatBtn().get());
    }
}

} // namespace
