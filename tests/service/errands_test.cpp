// The two kinds of request: a user's errand, kept by the app's errand owner,
// is sent and read whatever becomes of the screen that asked; a screen's
// fetch goes with its screen.

#include <set>

#include "platform/net/HttpClient.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Scope.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/ADShareModuleData.h"
#include "service/CallModuleData.h"
#include "service/ErrandCommands.h"
#include "service/Errands.h"
#include "service/PayModuleData.h"
#include "service/ServiceNames.h"
#include "service/SystemModuleData.h"
#include "service/UserModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

// What reached a request's blocks: the part that outlives the screen, and
// the part the screen's scope guards.
struct Probe {
    // Counts runs of the reply-reading block itself. That block holds no reference to the screen,
    // so it still runs after the screen is gone.
    int read = 0;
    // Counts calls that got through the screen scope's guard. The tests expect this to stay at
    // zero once the screen has been released.
    int onScreen = 0;
    // Each code handed to the failure block, in arrival order. An empty list means no failure was
    // reported.
    std::vector<std::int32_t> failures;
};

// An errand's usual blocks: the reply is read by a block of its own, which
// hands on to a block the screen guards.
template <class T>
BaseModuleData::SuccessBlock<T> answer(ViewController& screen, Probe& probe) {
    // The guard is taken from the screen's scope while the screen is alive. The block below
    // captures only this function and not the screen, so the errand does not keep the screen
    // alive, as the weak pointer check in the first test shows.
    std::function<void()> onScreen = screen.scope().guard([&probe] { ++probe.onScreen; });
    // The probe is captured by reference, so it must outlive the request. Each test keeps its
    // Probe on the stack until the reply has been seen.
    return [&probe, onScreen](const T&) {
        ++probe.read;
        onScreen();
    };
}

// Only the code is recorded; the message is dropped.
BaseModuleData::FailureBlock failure(Probe& probe) {
    return [&probe](const std::string&, std::int32_t code) { probe.failures.push_back(code); };
}

// What a row's command must cause beyond its own blocks: nothing, one AccountInfo request once
// kAccountRefreshDelay has passed, or one login notification.
enum class SideEffect { none, accountReadIn3s, loginAnnounced };

// One row per errand command: the name the errand must report, the scripted reply, the call that
// sends it from a given screen, and the side effect the first test checks.
struct ErrandRow {
    const char* command;
    nlohmann::json reply;
    std::function<Errand(ViewController&, Probe&)> send;
    SideEffect effect = SideEffect::none;
};

// An accepted reply with a tip, used for every row whose success block takes an optional
// RootModel.
const nlohmann::json kDone = {{"result", 1}, {"tip", "好"}};
// An accepted reply carrying order fields, for the two rows whose success block takes an optional
// OrderModel.
const nlohmann::json kOrder = {{"result", 1}, {"tip", ""}, {"OrderNo", "VK1"}, {"Price", 10}, {"State", 1}};

// Takes the user as JSON so that the Login row's reply can carry that user in its rows list.
std::vector<ErrandRow> errandRows(const nlohmann::json& user) {
    using U = UserModuleData;
    using P = PayModuleData;
    using C = CallModuleData;
    using A = ADShareModuleData;
    using S = SystemModuleData;
    using Root = std::optional<RootModel>;
    // Login's success block takes a vector of users, so its reply wraps the one user in a rows
    // list.
    const nlohmann::json accounts = {{"result", 1}, {"tip", ""}, {"rows", {user}}};
    return {
        {"Registry", kDone,
         [](ViewController& s, Probe& p) {
             return U::requestNewAccountWithPhoneNo("13700000000", "pw", "1234", std::nullopt, nullptr,
                                                    answer<Root>(s, p), failure(p));
         }},
        {"GetRandomCode", kDone,
         [](ViewController& s, Probe& p) {
             return U::requestGetRandomCode("13700000000", 0, nullptr, answer<Root>(s, p), failure(p));
         }},
        {"Login", accounts,
         [](ViewController& s, Probe& p) {
             return U::requestLogIn("13800138000", "hex", nullptr, answer<std::vector<UserModel>>(s, p), failure(p));
         }},
        {"Resetpassword", kDone,
         [](ViewController& s, Probe& p) {
             return U::requestResetpasswordWithPhoneNo("13700000000", "new", "1234", nullptr, answer<Root>(s, p),
                                                       failure(p));
         }},
        {"ChangePassword", kDone,
         [](ViewController& s, Probe& p) {
             return U::requestChangePassword("old", "new", nullptr, answer<Root>(s, p), failure(p));
         }},
        {"QueryOrder", kOrder,
         [](ViewController& s, Probe& p) {
             // The QueryOrder row is sent through requestCreateOrder. The test checks that
             // errand.command() equals the row's name, so this pairing is what the method must
             // send.
             return P::requestCreateOrder("P10", nullptr, answer<std::optional<OrderModel>>(s, p), failure(p));
         }},
        {"CheckOrder", kOrder,
         [](ViewController& s, Probe& p) {
             return P::requestCheckOrder("VK1", nullptr, answer<std::optional<OrderModel>>(s, p), failure(p));
         }},
        {"MoneyPay", kDone,
         [](ViewController& s, Probe& p) {
             return P::requestMoneyPay("P10", nullptr, answer<Root>(s, p), failure(p));
         }},
        {"CardPay", kDone,
         [](ViewController& s, Probe& p) { return P::requestCardPay("8888", nullptr, answer<Root>(s, p), failure(p)); }},
        {"Withdraw", kDone,
         [](ViewController& s, Probe& p) {
             // Withdraw is the only row that expects a login notification.
             return U::requestWithdraw(50, 2, "pay@example.invalid", "张三", nullptr, answer<Root>(s, p), failure(p));
         },
         SideEffect::loginAnnounced},
        {"SendGift", kDone,
         [](ViewController& s, Probe& p) {
             // SendGift, SignIn and ViewPic are the three rows whose success must lead to an
             // account read after the refresh delay.
             return C::requestSendGiftWithPhoneNo("13700000000", 10, nullptr, answer<Root>(s, p), failure(p));
         },
         SideEffect::accountReadIn3s},
        {"SignIn", kDone,
         [](ViewController& s, Probe& p) { return U::requestSignIn(nullptr, answer<Root>(s, p), failure(p)); },
         SideEffect::accountReadIn3s},
        {"SetSignInNotify", kDone,
         [](ViewController& s, Probe& p) {
             return U::requestSignInNotify(true, nullptr, answer<Root>(s, p), failure(p));
         }},
        {"ViewPic", kDone,
         [](ViewController& s, Probe& p) {
             return A::requestViewPicWithPicID(7, nullptr, answer<Root>(s, p), failure(p));
         },
         SideEffect::accountReadIn3s},
        {"DownloadApp", kDone,
         [](ViewController& s, Probe& p) {
             return A::requestDownloadAppWithAppID("app-1", nullptr, answer<Root>(s, p), failure(p));
         }},
        {"Call", kDone,
         [](ViewController& s, Probe& p) {
             return C::requestCallWithPhoneNo("13700000000", nullptr, answer<Root>(s, p), failure(p));
         }},
        {"CancelCall", kDone,
         [](ViewController& s, Probe& p) {
             return C::requestCancelCallStart(nullptr, answer<Root>(s, p), failure(p));
         }},
        {"ShareURL", kDone,
         [](ViewController& s, Probe& p) {
             return A::requestShareURLWithShareType(1, nullptr, answer<std::optional<ShareWayModel>>(s, p),
                                                    failure(p));
         }},
        {"SmsShare", kDone,
         [](ViewController& s, Probe& p) {
             return A::requestSmsShareWithPhoneNo("13700000000", nullptr, answer<Root>(s, p), failure(p));
         }},
        {"Feedback", kDone,
         [](ViewController& s, Probe& p) {
             return S::requestFeedbackWithText("好用", nullptr, answer<Root>(s, p), failure(p));
         }},
    };
}

class ErrandsTest : public ServiceTest {
protected:
    // Before each test, a key, visible window with a root controller is set up. The login observer
    // counts notifications into loginsHeard for the side-effect check.
    void SetUp() override {
        ServiceTest::SetUp();
        window = View::make<Window>();
        window->setRootViewController(ViewController::make<ViewController>());
        window->makeKeyAndVisible();
        logins = NotificationCenter::defaultCenter().addObserver(notification::login, nullptr,
                                                                 [this](const Notification&) { ++loginsHeard; });
    }

    // Holds the command's replies until the test opens the gate (by default
    // named after the command; a gate once opened stays open).
    void hold(const std::string& command, const nlohmann::json& reply, const std::string& gate = {}) {
        ScriptedReply held = ScriptedReply::json(reply);
        // An empty gate falls back to the command's name. So a reply held with hold("MoneyPay", r)
        // is waited on with waitUntilHeld("MoneyPay") and let go with release("MoneyPay").
        held.heldBy = gate.empty() ? command : gate;
        service.reply(command, held);
    }

    std::shared_ptr<Window> window;
    NotificationCenter::Token logins;
    // Zeroed before each row, so that each count covers only that row's errand.
    int loginsHeard = 0;
};

TEST_F(ErrandsTest, EachErrandIsReadAndHasItsSideEffectsAfterItsScreenHasGone) {
    const UserModel user = sampleUser();
    const auto rows = errandRows(userJson(user));
    std::set<std::string> covered;
    // Every row starts from the same state: logged in, request log cleared, login count zeroed,
    // and its reply held. That way the screen can be dropped while the request is still in flight.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        covered.insert(row.command);
        logIn(user);
        service.clearRequests();
        loginsHeard = 0;
        hold(row.command, row.reply);

        auto screen = ViewController::make<ViewController>();
        Probe probe;
        // The row is sent while the screen exists, so answer() can take its guard from the
        // screen's scope.
        Errand errand = row.send(*screen, probe);
        EXPECT_EQ(errand.command(), row.command) << "the method sends the command the table names";
        // The errand must already be on its way when the method returns, before it is handed over.
        ASSERT_TRUE(errand.wasSent());
        // Ownership moves to the app's errand owner; from here on the test holds no handle to the
        // errand.
        Errands::keep(std::move(errand));
        // Once the request is held at its gate, it has reached the service before the screen is
        // dropped.
        ASSERT_TRUE(service.waitUntilHeld(row.command));

        // If the weak pointer expires on reset, nothing else, neither the errand nor its blocks,
        // still owns the screen.
        std::weak_ptr<ViewController> gone = screen;
        screen.reset();
        ASSERT_TRUE(gone.expired()) << "the errand does not keep its screen";
        // The kept errand counts as under way until its reply has been handled.
        EXPECT_EQ(Errands::underWay(), 1u);

        service.release(row.command);
        // The wait ends on either a read or a failure, so a wrong outcome shows in the checks
        // below rather than as a timeout.
        ASSERT_TRUE(runUntil([&] { return probe.read + int(probe.failures.size()) > 0; }));
        // Letting queued work run before counting means a second call to either block would be
        // seen.
        settle();
        EXPECT_EQ(probe.read, 1) << "the reply is read";
        EXPECT_TRUE(probe.failures.empty());
        EXPECT_EQ(probe.onScreen, 0) << "nothing of the gone screen runs";
        EXPECT_EQ(Errands::underWay(), 0u);

        EXPECT_EQ(loginsHeard, row.effect == SideEffect::loginAnnounced ? 1 : 0);
        // Before the clock moves, no AccountInfo request may have gone out, even for rows that
        // refresh.
        EXPECT_TRUE(service.requestsFor("AccountInfo").empty()) << "no refresh before its time";
        // The refresh is held under a gate named after the row, for example "SignIn refresh". This
        // keeps each row's refresh apart; its reply carries result 0.
        const std::string refresh = std::string(row.command) + " refresh";
        hold("AccountInfo", {{"result", 0}, {"tip", "无"}}, refresh);
        // Moving the test clock by the refresh delay is what fires any scheduled account read.
        advance(BaseModuleData::kAccountRefreshDelay);
        if (row.effect == SideEffect::accountReadIn3s) {
            ASSERT_TRUE(service.waitUntilHeld(refresh)) << "the account is read again 3 seconds on";
            // While the refresh is held, it counts as the one errand under way. So it belongs to
            // the errand owner and to no screen.
            EXPECT_EQ(Errands::underWay(), 1u) << "the refresh is the errand owner's";
            service.release(refresh);
            ASSERT_TRUE(runUntil([] { return Errands::underWay() == 0; }));
            // Exactly one AccountInfo request per refreshing row, since the log was cleared at the
            // start of the row.
            EXPECT_EQ(service.requestsFor("AccountInfo").size(), 1u);
        } else {
            settle();
            EXPECT_TRUE(service.requestsFor("AccountInfo").empty());
        }
    }
    // The commands the rows named must equal kErrandCommands exactly. An errand added to that
    // table without a row here, or a row without a table entry, fails the test.
    const std::set<std::string> table(kErrandCommands.begin(), kErrandCommands.end());
    EXPECT_EQ(covered, table) << "one row for each errand of the table";
}

// The errand goes to the app's errand owner and the fetch goes to the screen's own scope. Both are
// created while the client still holds requests, so neither has left when the screen is dropped.
TEST_F(ErrandsTest, AnErrandWhoseScreenGoesBeforeItLeavesIsStillSent) {
    // The first frame holds the requests: whatever is asked meanwhile leaves later.
    HttpClient::shared().holdRequests(30);
    // These replies are not held at a gate; the only delay comes from the client holding requests.
    service.reply("Feedback", kDone);
    service.reply("RuleList", kDone);
    auto screen = ViewController::make<ViewController>();
    Probe errandProbe, fetchProbe;
    Errands::keep(SystemModuleData::requestFeedbackWithText("好用", nullptr,
                                                            answer<std::optional<RootModel>>(*screen, errandProbe),
                                                            failure(errandProbe)));
    screen->scope().keep(ADShareModuleData::requestRuleWithAdvertPosID(
        AdvertPosShareRule, nullptr, answer<std::optional<RootModel>>(*screen, fetchProbe), failure(fetchProbe)));
    // The screen goes before releaseRequests, so its scope ends while the fetch's request has not
    // yet left.
    screen.reset();
    HttpClient::shared().releaseRequests();

    // The errand's request still arrives and its reply is read, although its screen was gone
    // before it was sent.
    waitForRequests("Feedback");
    ASSERT_TRUE(runUntil([&] { return errandProbe.read == 1; }));
    settle();
    EXPECT_TRUE(service.requestsFor("RuleList").empty()) << "the screen's fetch went with it, unsent";
    EXPECT_EQ(fetchProbe.read, 0);
    // The unsent fetch reports neither a success nor a failure.
    EXPECT_TRUE(fetchProbe.failures.empty());
}

TEST_F(ErrandsTest, AnErrandThatEndsTheLoginRaisesTheAlertAndEndsItsAskerQuietly) {
    logIn(sampleUser());
    // This reply carries result 4, which the checks below treat as ending the login.
    hold("MoneyPay", {{"result", 4}, {"tip", "过期"}});
    auto screen = ViewController::make<ViewController>();
    Probe probe;
    Errands::keep(PayModuleData::requestMoneyPay("P10", nullptr, answer<std::optional<RootModel>>(*screen, probe),
                                                 failure(probe)));
    ASSERT_TRUE(service.waitUntilHeld("MoneyPay"));
    // The screen is dropped while MoneyPay is held, so the alert and the failure have to come
    // through the kept errand alone.
    screen.reset();
    service.release("MoneyPay");
    ASSERT_TRUE(runUntil([&] { return !probe.failures.empty(); }));
    settle();
    // The failure block is called exactly once, with kSessionEndedCode and nothing else.
    EXPECT_EQ(probe.failures, std::vector<std::int32_t>{service_failure::kSessionEndedCode})
        << "the asker hears the login ended, with no message of its own";
    // The alert is found through SessionScreens and must be visible with the fixed session-expired
    // text.
    auto alert = SessionScreens::expiryAlert();
    ASSERT_TRUE(alert) << "the session-expiry alert stands";
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->message(), NetworkHelper::kSessionExpiredText);
}

// A fetch of a screen that went is not read: its blocks never run and the
// command's own side effects do not happen.
struct FetchRow {
    const char* command;
    nlohmann::json reply;
    // Returns the fetch so that the test can give it to the screen's scope and then check that it
    // finished.
    std::function<BaseModuleData::Fetch(ViewController&, Probe&)> send;
    // Null when the command has no side effect to check; otherwise it reports whether the side
    // effect took place.
    std::function<bool()> sideEffectHappened;
};

TEST_F(ErrandsTest, AFetchOfAScreenThatHasGoneIsNotRead) {
    UserModel user = sampleUser();
    // A copy of the user with Money set to 99. The held user shows 99 only if the AccountInfo
    // reply was applied, which makes that side effect visible.
    UserModel richer = user;
    richer.Money = 99;
    using A = ADShareModuleData;
    using Root = std::optional<RootModel>;
    const std::vector<FetchRow> rows = {
        {"WelcomePic", {{"result", 1}, {"tip", ""}, {"Pic", "http://127.0.0.1/launch.png"}},
         [](ViewController& s, Probe& p) {
             return SystemModuleData::requestWelcomePic(nullptr, answer<std::optional<WelcomePicModel>>(s, p),
                                                        failure(p));
         },
         [] { return UserDefaults::standard()->textValue(defaults_key::welcomePic).has_value(); }},
        {"AccountInfo", {{"result", 1}, {"tip", ""}, {"rows", {userJson(richer)}}},
         [](ViewController& s, Probe& p) {
             return UserModuleData::requestAccountInfo(nullptr, answer<UserModel>(s, p), failure(p));
         },
         [] { return UserGlobal::sharedUserGlobal().userModel()->Money == 99; }},
        {"PicAdvertList", {{"result", 1}, {"tip", ""}, {"rows",
          {{{"ID", 1}, {"PicName", "广告"}, {"PicFile", "p.png"}, {"URL", ""}, {"Minute", 0.1}, {"SellerName", "商家"},
            {"ViewTime", ""}}}}},
         [](ViewController& s, Probe& p) {
             return A::requestPicAdvertListWithAdvertPosID(AdvertPosEarnGrid, A::kFirstList, nullptr,
                                                           answer<std::vector<PicAdvertModel>>(s, p), failure(p));
         },
         nullptr},
        {"RuleList", kDone,
         [](ViewController& s, Probe& p) {
             return A::requestRuleWithAdvertPosID(AdvertPosWithdrawRule, nullptr, answer<Root>(s, p), failure(p));
         },
         nullptr},
        {"CheckUpgrade", kDone,
         [](ViewController& s, Probe& p) {
             return SystemModuleData::requestCheckUpgradeWithVersion(
                 "1.0", nullptr, answer<std::optional<UpdateVersionModel>>(s, p), failure(p));
         },
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        logIn(user);
        hold(row.command, row.reply);
        auto screen = ViewController::make<ViewController>();
        Probe probe;
        auto fetch = row.send(*screen, probe);
        // The fetch is a pointer-like handle and must be non-null before the scope takes it.
        ASSERT_TRUE(fetch);
        // The screen's scope keeps the fetch, so the fetch's life is tied to the screen.
        screen->scope().keep(fetch);
        ASSERT_TRUE(service.waitUntilHeld(row.command));
        screen.reset();
        // The fetch must be finished as soon as the screen is reset, before any queued work runs.
        EXPECT_TRUE(fetch->isFinished()) << "cancelled with its screen";
        // Settling both before and after the held reply is released gives any late reply handling
        // a chance to run, so its absence is really tested.
        settle();
        service.release(row.command);
        settle();
        EXPECT_EQ(probe.read, 0);
        EXPECT_TRUE(probe.failures.empty()) << "a cancelled fetch reports nothing";
        // Only rows with a side-effect check run one.
        if (row.sideEffectHappened) {
            EXPECT_FALSE(row.sideEffectHappened()) << "the command's own side effect happened";
        }
    }
}

} // namespace
} // namespace vk::test
