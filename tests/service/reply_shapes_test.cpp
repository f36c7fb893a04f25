/*
 * Tests how each command's reply is turned into what its success or failure block receives.
 * Scripted service replies drive the requests, and Outcome records block counts, the value, the
 * message and the code. The shapes covered are: a reply that makes an optional model or the empty
 * form, a row list that keeps the rows that map and fails when none do, and a model that must map
 * or fail. Other tests pin side effects and where they fall relative to the success block: the
 * stored welcome picture, the Withdraw login notification, the held user refreshed by AccountInfo,
 * address-book names in call history, and the account read three seconds after certain accepted
 * replies.
 */
#include <filesystem>

#include "platform/core/NotificationCenter.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "service/ADShareModuleData.h"
#include "service/CallModuleData.h"
#include "service/CommandReplies.h"
#include "service/PayModuleData.h"
#include "service/RequestModuleData.h"
#include "service/ServiceNames.h"
#include "service/SystemModuleData.h"
#include "service/UserModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

class ReplyShapesTest : public ServiceTest {
protected:
    // One picture-advert row with every field set. Tests null out one field to make a row that
    // fails to map.
    static nlohmann::json ad(std::int64_t id) {
        return {{"ID", id},         {"PicName", "p"},     {"PicFile", "http://127.0.0.1/p.png"}, {"URL", ""},
                {"Minute", 0.5},    {"SellerName", "s"}, {"ViewTime", ""}};
    }
    template <class T>
    void wait(Outcome<T>& outcome) {
        // Waits until the outcome reports it is done, then lets queued work run so a duplicate
        // callback would be counted. Exactly one block call is expected per request.
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        settle();
        EXPECT_EQ(outcome.successes + outcome.failures, 1);
    }
};

TEST_F(ReplyShapesTest, ShapeAGivesTheModelOrNo) {
    // replyOnce queues one reply per call, so the two requests below get them in order: the first
    // carries OrderNo, the second does not.
    service.replyOnce("QueryOrder", ScriptedReply::json({{"result", 1}, {"OrderNo", "O1"}, {"Price", 9.9}}));
    service.replyOnce("QueryOrder", ScriptedReply::json({{"result", 1}, {"Price", 9.9}}));  // no OrderNo
    Outcome<std::optional<OrderModel>> made, no;
    PayModuleData::requestCreateOrder("P", nullptr, made.success(), made.failure());
    wait(made);
    PayModuleData::requestCreateOrder("P", nullptr, no.success(), no.failure());
    wait(no);
    ASSERT_EQ(made.successes, 1);
    // made.value holds the optional that the success block received, and both layers must be set.
    ASSERT_TRUE(made.value && *made.value);
    EXPECT_EQ((*made.value)->OrderNo, "O1");
    // A field missing from the reply, here Name, maps to an empty optional without blocking the
    // model.
    EXPECT_EQ((*made.value)->Name, std::nullopt);
    ASSERT_EQ(no.successes, 1) << "a reply that makes no model is the NO form, not a failure";
    EXPECT_EQ(*no.value, std::nullopt);
}

TEST_F(ReplyShapesTest, ShapeBGivesTheModelOrNo) {
    const nlohmann::json page = {{"result", 1}, {"total", 3}, {"page", 1}, {"records", 2}, {"totalminute", 1.5},
                                 {"rows", {{{"Name", "n"}, {"Minute", 1.5}, {"PayTime", "t"}}}}};
    // Without page, the reply makes no DetailedBillModel. The test expects a success with an empty
    // optional, not a failure.
    nlohmann::json noPage = page;
    noPage.erase("page");
    service.replyOnce("MinuteList", ScriptedReply::json(page));
    service.replyOnce("MinuteList", ScriptedReply::json(noPage));
    Outcome<std::optional<DetailedBillModel>> made, no;
    CallModuleData::requestMinuteListWithPage(1, 1, nullptr, made.success(), made.failure());
    wait(made);
    CallModuleData::requestMinuteListWithPage(2, 1, nullptr, no.success(), no.failure());
    wait(no);
    ASSERT_TRUE(made.value && *made.value);
    EXPECT_EQ((*made.value)->total, 3);
    ASSERT_EQ((*made.value)->DetailedList.size(), 1u);
    ASSERT_EQ(no.successes, 1);
    EXPECT_EQ(*no.value, std::nullopt);

    // A reply holding only result still makes a ShareWayModel, with its URL empty.
    service.reply("ShareURL", nlohmann::json{{"result", 1}});
    Outcome<std::optional<ShareWayModel>> share;
    ADShareModuleData::requestShareURLWithShareType(1, nullptr, share.success(), share.failure());
    wait(share);
    ASSERT_TRUE(share.value && *share.value) << "any reply object makes a share";
    EXPECT_EQ((*share.value)->URL, std::nullopt);

    // RuleList's model is the reply's RootModel itself, so the tip is the rule text the caller
    // reads.
    service.reply("RuleList", nlohmann::json{{"result", 1}, {"tip", "规则文本"}});
    Outcome<std::optional<RootModel>> rule;
    ADShareModuleData::requestRuleWithAdvertPosID(AdvertPosShareRule, nullptr, rule.success(), rule.failure());
    wait(rule);
    ASSERT_TRUE(rule.value && *rule.value);
    EXPECT_EQ((*rule.value)->tip, "规则文本");
}

TEST_F(ReplyShapesTest, ShapeCKeepsTheRowsThatMap) {
    nlohmann::json rows = nlohmann::json::array();
    // Users 1 to 3 map. A user without SMinute is inserted second and a bare string is appended,
    // so five rows go in and the three good ones come out in order.
    for (int id = 1; id <= 3; ++id) rows.push_back(userJson(sampleUser(id)));
    nlohmann::json broken = userJson(sampleUser(4));
    broken.erase("SMinute");
    rows.insert(rows.begin() + 1, broken);
    rows.push_back("not an object");
    service.reply("Login", nlohmann::json{{"result", 1}, {"rows", rows}});
    Outcome<std::vector<UserModel>> login;
    UserModuleData::requestLogIn("138", "pw", nullptr, login.success(), login.failure());
    wait(login);
    ASSERT_EQ(login.successes, 1);
    ASSERT_EQ(login.value->size(), 3u);
    EXPECT_EQ((*login.value)[0].userId, 1);
    EXPECT_EQ((*login.value)[1].userId, 2);
    EXPECT_EQ((*login.value)[2].userId, 3);
    // userJson leaves ShopURL out (the refresh test adds it by hand), so the mapped user has none.
    EXPECT_EQ((*login.value)[0].ShopURL, std::nullopt);
}

TEST_F(ReplyShapesTest, ShapeCWithNothingLeftFails) {
    struct Row {
        const char* name;
        nlohmann::json reply;
    };
    nlohmann::json nullView = ad(1);
    // A null ViewTime is enough to keep an advert row from mapping.
    nullView["ViewTime"] = nullptr;
    // Missing rows, an empty list, a non-list and a list where nothing maps must all end in the
    // same failure message and code.
    const std::vector<Row> rows = {
        {"no rows", {{"result", 1}}},
        {"empty rows", {{"result", 1}, {"rows", nlohmann::json::array()}}},
        {"rows not a list", {{"result", 1}, {"rows", "x"}}},
        {"no row maps", {{"result", 1}, {"rows", {nullView}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        service.reply("PicAdvertList", row.reply);
        Outcome<std::vector<PicAdvertModel>> outcome;
        ADShareModuleData::requestPicAdvertListWithAdvertPosID(3, -1, nullptr, outcome.success(), outcome.failure());
        wait(outcome);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.message, "数据加载失败");
        EXPECT_EQ(outcome.code, 5);
    }
    // With mixed rows the request succeeds with only the adverts that map, 7 and 8, in their
    // original order around the null one.
    service.reply("PicAdvertList", nlohmann::json{{"result", 1}, {"rows", {ad(7), nullView, ad(8)}}});
    Outcome<std::vector<PicAdvertModel>> some;
    ADShareModuleData::requestPicAdvertListWithAdvertPosID(3, -1, nullptr, some.success(), some.failure());
    wait(some);
    ASSERT_EQ(some.successes, 1);
    ASSERT_EQ(some.value->size(), 2u);
    EXPECT_EQ((*some.value)[0].PicID, 7);
    EXPECT_EQ((*some.value)[1].PicID, 8);
}

TEST_F(ReplyShapesTest, ShapeDGivesTheModelOrFails) {
    const nlohmann::json month = {{"result", 1}, {"tip", "签到"}, {"Days", 3}, {"TotalMinute", 1.5}, {"Minute", 0.5},
                                  {"Notify", true}, {"Today", false}, {"rows", {{{"SignInDate", "2016-03-02"}}}}};
    // Unlike shape A, a model that fails to map here is a failure with its own message, not an
    // empty success. Dropping Today is enough to cause it.
    nlohmann::json broken = month;
    broken.erase("Today");
    service.replyOnce("SignInList", ScriptedReply::json(month));
    service.replyOnce("SignInList", ScriptedReply::json(broken));
    Outcome<SignInModel> made, failed;
    UserModuleData::requestSignInList(nullptr, made.success(), made.failure());
    wait(made);
    UserModuleData::requestSignInList(nullptr, failed.success(), failed.failure());
    wait(failed);
    ASSERT_EQ(made.successes, 1);
    EXPECT_EQ(made.value->Days, 3);
    EXPECT_EQ(made.value->tip, "签到");
    EXPECT_EQ(failed.failures, 1);
    EXPECT_EQ(failed.message, "读取数据异常");
    EXPECT_EQ(failed.code, 5);
}

TEST_F(ReplyShapesTest, AccountInfoGivesTheFirstUser) {
    // With two users in rows, the success block gets only the first, userId 5.
    service.reply("AccountInfo", nlohmann::json{{"result", 1}, {"rows", {userJson(sampleUser(5)), userJson(sampleUser(6))}}});
    Outcome<UserModel> outcome;
    UserModuleData::requestAccountInfo(nullptr, outcome.success(), outcome.failure());
    wait(outcome);
    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.value->userId, 5);
}

TEST_F(ReplyShapesTest, RestOfTimeGivesTheItemObjects) {
    // Of the three items, the number 5 is not an object and is dropped. The empty object is kept,
    // which gives two.
    service.reply("RestOfTime", nlohmann::json{{"result", 1}, {"items", {{{"a", 1}}, 5, nlohmann::json::object()}}});
    Outcome<std::vector<BaseModel>> outcome;
    RequestModuleData::sharedRequestModuleData().requestRestOfTime(nullptr, outcome.success(), outcome.failure());
    wait(outcome);
    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.value->size(), 2u);
}

TEST_F(ReplyShapesTest, WelcomePicIsStoredBeforeTheSuccess) {
    service.reply("WelcomePic", nlohmann::json{{"result", 1}, {"Pic", "http://127.0.0.1/launch.png"}, {"URL", ""}});
    std::optional<std::string> storedAtSuccess;
    int successes = 0;
    SystemModuleData::requestWelcomePic(
        nullptr,
        [&](const std::optional<WelcomePicModel>& picture) {
            ++successes;
            EXPECT_TRUE(picture);
            // The stored value is read inside the success block, which shows it was written before
            // the block ran.
            storedAtSuccess = UserDefaults::standard()->textValue("WelcomePic");
        },
        nullptr);
    ASSERT_TRUE(runUntil([&] { return successes == 1; }));
    EXPECT_EQ(storedAtSuccess, "http://127.0.0.1/launch.png");
    UserDefaults::resetStandard();  // read back from the file
    EXPECT_EQ(UserDefaults::standard()->textValue("WelcomePic"), "http://127.0.0.1/launch.png");

    // A reply that makes no picture keeps the stored address.
    service.reply("WelcomePic", nlohmann::json{{"result", 1}});
    Outcome<std::optional<WelcomePicModel>> none;
    SystemModuleData::requestWelcomePic(nullptr, none.success(), none.failure());
    wait(none);
    // A reply with no Pic gives the empty form and leaves the earlier stored address in place.
    EXPECT_EQ(*none.value, std::nullopt);
    EXPECT_EQ(UserDefaults::standard()->textValue("WelcomePic"), "http://127.0.0.1/launch.png");
}

TEST_F(ReplyShapesTest, WithdrawPostsTheLoginNotificationBeforeTheSuccess) {
    std::vector<std::string> events;
    auto token = NotificationCenter::defaultCenter().addObserver(notification::login, nullptr,
                                                                 [&](const Notification&) { events.push_back("login"); });
    struct Row {
        const char* name;
        nlohmann::json reply;
        std::vector<std::string> expected;
    };
    // A result that is not a number and a result of 0 both fail with no login notification. Only
    // the mapped reply posts login, and it comes before its success.
    const std::vector<Row> rows = {
        {"maps", {{"result", 1}, {"tip", "ok"}}, {"login", "success model"}},
        {"does not map", {{"result", "x1"}}, {"failure"}},
        {"result 0", {{"result", 0}}, {"failure"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        events.clear();
        service.reply("Withdraw", row.reply);
        bool done = false;
        UserModuleData::requestWithdraw(
            10, 2, "a", "b", nullptr,
            [&](const std::optional<RootModel>& model) {
                // The model and empty forms are told apart, so an empty success, or a notification
                // after the success, would change the list.
                events.push_back(model ? "success model" : "success NO");
                done = true;
            },
            [&](const std::string&, std::int32_t) {
                events.push_back("failure");
                done = true;
            });
        ASSERT_TRUE(runUntil([&] { return done; }));
        settle();
        EXPECT_EQ(events, row.expected);
    }
}

TEST_F(ReplyShapesTest, SomeRepliesRefreshTheAccountThreeSecondsLater) {
    using Send = std::function<void(Outcome<std::optional<RootModel>>&)>;
    struct Row {
        const char* command;
        Send send;
    };
    const std::vector<Row> rows = {
        {"SignIn", [](auto& o) { UserModuleData::requestSignIn(nullptr, o.success(), o.failure()); }},
        {"SendGift",
         [](auto& o) { CallModuleData::requestSendGiftWithPhoneNo("139", 1, nullptr, o.success(), o.failure()); }},
        {"ViewPic", [](auto& o) { ADShareModuleData::requestViewPicWithPicID(3, nullptr, o.success(), o.failure()); }},
    };
    logIn(sampleUser());
    // Refreshes are answered with a refusal, so each one ends without touching the user.
    service.reply("AccountInfo", nlohmann::json{{"result", 0}});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        service.clearRequests();
        // Refused: no refresh.
        service.reply(row.command, nlohmann::json{{"result", 0}});
        Outcome<std::optional<RootModel>> refused;
        row.send(refused);
        wait(refused);
        // If the refused reply had scheduled a refresh, moving on 5 seconds would have fired it
        // here.
        advance(5);
        // Accepted: one refresh, 3 seconds on.
        service.reply(row.command, nlohmann::json{{"result", 1}});
        Outcome<std::optional<RootModel>> accepted;
        row.send(accepted);
        wait(accepted);
        // Stepping 2.9 and then 0.1 seconds puts the clock exactly 3 seconds after the accepted
        // reply.
        advance(2.9);
        settle();
        advance(0.1);
        auto refreshes = waitForRequests("AccountInfo");
        ASSERT_FALSE(refreshes.empty());
        // Had the refused reply or an early timer sent one, it would have
        // gone out before this one.
        EXPECT_EQ(refreshes.size(), 1u);
        // The clock moves well past any remaining timers before the next row.
        advance(10);
        settle();
    }
}

TEST_F(ReplyShapesTest, ASignWallPageAfterTheFirstRefreshesTheAccountThreeSecondsLater) {
    struct Row {
        const char* name;
        std::int32_t position;
        std::int64_t sn;
        bool refreshes;
    };
    // Only a sign-wall page after the first (sn 2) refreshes. The first page, kFirstList, and a
    // later page at another position do not.
    const std::vector<Row> rows = {
        {"the wall's first page", AdvertPosSignWall, 1, false},
        {"the wall's first list", AdvertPosSignWall, ADShareModuleData::kFirstList, false},
        {"the wall's next page", AdvertPosSignWall, 2, true},
        {"the panel's next page", AdvertPosEarnGrid, 2, false},
    };
    logIn(sampleUser());
    service.reply("AccountInfo", nlohmann::json{{"result", 0}});
    service.reply("PicAdvertList", nlohmann::json{{"result", 1}, {"rows", {ad(7)}}});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        service.clearRequests();
        Outcome<std::vector<PicAdvertModel>> page;
        ADShareModuleData::requestPicAdvertListWithAdvertPosID(row.position, row.sn, nullptr, page.success(),
                                                               page.failure());
        wait(page);
        ASSERT_EQ(page.successes, 1);
        advance(2.9);
        settle();
        // At 2.9 seconds no refresh may have gone out, even for a row that refreshes.
        EXPECT_TRUE(service.requestsFor("AccountInfo").empty()) << "refreshed early";
        advance(0.1);
        if (row.refreshes) {
            EXPECT_EQ(waitForRequests("AccountInfo").size(), 1u);
        } else {
            settle();
            EXPECT_TRUE(service.requestsFor("AccountInfo").empty());
        }
        advance(10);
        settle();
    }
}

TEST_F(ReplyShapesTest, TheRefreshWaitsThreeSeconds) {
    logIn(sampleUser());
    service.reply("SignIn", nlohmann::json{{"result", 1}});
    service.reply("AccountInfo", nlohmann::json{{"result", 0}});
    Outcome<std::optional<RootModel>> outcome;
    UserModuleData::requestSignIn(nullptr, outcome.success(), outcome.failure());
    wait(outcome);
    const double now = Clock::current().now();
    // The main run loop's next timer is due 3.0 seconds after the success, within 1e-9.
    EXPECT_NEAR(RunLoop::main().nextFireDate() - now, 3.0, 1e-9);
}

TEST_F(ReplyShapesTest, AccountInfoRefreshesTheHeldUser) {
    UserModel held = sampleUser();
    // enablePassWord is set only locally and the user is saved to disk. This lets the test check
    // that a refresh keeps that field and stores its result.
    held.enablePassWord = "typed";
    logIn(held);
    UserModuleData::saveLoginUserToDisk(held);
    int changes = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(notification::userInfoChanged, nullptr,
                                                                 [&](const Notification&) { ++changes; });
    struct Row {
        const char* name;
        std::function<void(UserModel&)> change;
        bool refreshes;  // the held user takes the values
        bool notifies;
    };
    // Only changes to shown values (balances, shop page, level) post userInfoChanged; DayMoney and
    // GradeDesc change the user silently. A reply for another userId leaves the held user as it
    // was.
    const std::vector<Row> rows = {
        {"balances changed", [](UserModel& u) { u.Money = 99.5; u.SMinute = "7分钟"; }, true, true},
        {"mall page gone", [](UserModel& u) { u.ShopURL.reset(); }, true, true},
        {"level changed", [](UserModel& u) { u.Level = 99; }, true, true},
        {"only unshown values", [](UserModel& u) { u.DayMoney = 77; u.GradeDesc = "other"; }, true, false},
        {"nothing changed", [](UserModel&) {}, true, false},
        {"another account", [](UserModel& u) { u.userId = 1000; u.Money = 1; }, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        changes = 0;
        UserModel before = *UserGlobal::sharedUserGlobal().userModel();
        UserModel fresh = before;
        row.change(fresh);
        fresh.Password = "server-side";  // the credential is never taken over
        nlohmann::json rowJson = userJson(fresh);
        // userJson omits ShopURL, so it is added by hand when present; the "mall page gone" row
        // leaves it out.
        if (fresh.ShopURL) rowJson["ShopURL"] = *fresh.ShopURL;
        service.reply("AccountInfo", nlohmann::json{{"result", 1}, {"rows", {rowJson}}});
        Outcome<UserModel> outcome;
        std::shared_ptr<const UserModel> heldAtSuccess;
        UserModuleData::requestAccountInfo(
            nullptr,
            [&](const UserModel& u) {
                // Taking the held user inside the success block shows whether it had already been
                // replaced when the block ran.
                heldAtSuccess = UserGlobal::sharedUserGlobal().userModel();
                outcome.success()(u);
            },
            outcome.failure());
        wait(outcome);
        auto now = UserGlobal::sharedUserGlobal().userModel();
        ASSERT_TRUE(now);
        EXPECT_EQ(heldAtSuccess, now) << "the refresh comes before the success";
        UserModel expected = before;
        if (row.refreshes) {
            expected = fresh;
            // The expected user has the fresh values, except Password and enablePassWord, which
            // are carried over from the held user.
            expected.Password = before.Password;
            expected.enablePassWord = before.enablePassWord;
        }
        EXPECT_EQ(*now, expected);
        EXPECT_EQ(changes, row.notifies ? 1 : 0);
        auto stored = UserModuleData::getLoginUserFromDisk();
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, expected) << "the refreshed user is stored again";
        // The credential in SecureStore keeps the same value after every row.
        EXPECT_EQ(SecureStore::current()->get("Password"), "cred-xyz");
    }
}

TEST_F(ReplyShapesTest, CallHistoryTakesNamesFromTheAddressBook) {
    // The address book is read through an injected reader; each entry is a number with an optional
    // name.
    CallModuleData::setAddressBookReader([] {
        return std::vector<CallModuleData::AddressBookEntry>{
            {"13800000001", "张三"}, {"13800000002", "李四"}, {"13800000002", "王五"}, {"010-1", std::nullopt}};
    });
    auto record = [](const std::string& number) {
        return nlohmann::json{{"recordID", 0}, {"CallNo", number}, {"Minute", 0}, {"CallTime", "2016-01-01 10:00:00"},
                              {"Type", 0}};
    };
    nlohmann::json named = record("13800000003");
    named["CallNoName"] = "服务号";
    service.reply("CallHistory",
                  nlohmann::json{{"result", 1}, {"rows", {record("13800000001"), record("13800000002"), named, record("138000000011")}}});
    Outcome<std::vector<CallHistoryModel>> outcome;
    CallModuleData::requestCallHistory(nullptr, outcome.success(), outcome.failure());
    wait(outcome);
    ASSERT_EQ(outcome.successes, 1);
    ASSERT_EQ(outcome.value->size(), 4u);
    EXPECT_EQ((*outcome.value)[0].CallNoName, "张三");
    EXPECT_EQ((*outcome.value)[1].CallNoName, "王五") << "the last match wins";
    EXPECT_EQ((*outcome.value)[2].CallNoName, "服务号") << "no match keeps the reply's name";
    EXPECT_EQ((*outcome.value)[3].CallNoName, std::nullopt) << "numbers must match exactly";
}

} // namespace
} // namespace vk::test
