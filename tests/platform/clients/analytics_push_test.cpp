/*
 * Checks the analytics and push clients held by shared(). Analytics keeps its start key and its
 * events in call order until reset, and an installed subclass receives the calls made through
 * shared(). Push answers registration and subscription through handlers that run only when the
 * main queue is drained. It also keeps handed-in notifications and the auto-alert switch until
 * reset.
 */
#include <gtest/gtest.h>

#include "ClientsFixture.h"

using namespace vk;

TEST_F(ClientsTest, AnalyticsRecordsStartAndEventsInOrderAndResetForgetsThem) {
    AnalyticsClient& analytics = AnalyticsClient::shared();
    analytics.setLogEnabled(true);
    analytics.start("0123456789abcdef01234567");
    // Repeated event names are kept, not merged: the list holds DailPlate twice.
    analytics.event("DailPlate");
    analytics.event("ClickCall");
    analytics.event("DailPlate");
    EXPECT_TRUE(analytics.isStarted());
    EXPECT_TRUE(analytics.isLogEnabled());
    EXPECT_EQ(analytics.appKey(), "0123456789abcdef01234567");
    EXPECT_EQ(analytics.events(), (std::vector<std::string>{"DailPlate", "ClickCall", "DailPlate"}));
    analytics.reset();
    EXPECT_FALSE(analytics.isStarted());
    EXPECT_TRUE(analytics.events().empty());
}

TEST_F(ClientsTest, AReplacementClientReceivesTheCalls) {
    struct Counting : AnalyticsClient {
        int calls = 0;
        void event(const std::string& name) override {
            ++calls;
            AnalyticsClient::event(name);
        }
    };
    auto counting = std::make_shared<Counting>();
    // install swaps the object shared() returns, so the call below reaches the override.
    // Installing nullptr afterwards gives back a client with no recorded events.
    AnalyticsClient::install(counting);
    AnalyticsClient::shared().event("Share");
    EXPECT_EQ(counting->calls, 1);
    AnalyticsClient::install(nullptr);
    EXPECT_TRUE(AnalyticsClient::shared().events().empty());
}

TEST_F(ClientsTest, PushRegistrationAnswersWithOneDeviceTokenOrTheChosenFailure) {
    PushClient& push = PushClient::shared();
    push.start("0123456789abcdef01234567", {{"launch", true}});
    EXPECT_EQ(push.launchOptions(), (nlohmann::json{{"launch", true}}));

    std::vector<Result<std::string>> answers;
    push.setRegistrationHandler([&](Result<std::string> token) { answers.push_back(std::move(token)); });
    push.registerForRemoteNotifications();
    // Answers are posted to the main queue, so nothing arrives until drainMainQueue runs it.
    EXPECT_TRUE(answers.empty()) << "answered before the main queue ran";
    // failNextRegistration affects only the next request. The second request answers with the
    // error, and the third again gives the same 32-character token as the first.
    push.failNextRegistration("no network");
    push.registerForRemoteNotifications();
    push.registerForRemoteNotifications();
    drainMainQueue();

    ASSERT_EQ(answers.size(), 3u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0].value().size(), 32u);
    ASSERT_FALSE(answers[1]);
    EXPECT_EQ(answers[1].error().message, "no network");
    ASSERT_TRUE(answers[2]);
    EXPECT_EQ(answers[2].value(), answers[0].value());
    EXPECT_EQ(push.registrationRequests(), 3);
}

TEST_F(ClientsTest, PushSubscribesOnlyWithADeviceToken) {
    PushClient& push = PushClient::shared();
    std::vector<Status<>> answers;
    auto record = [&](Status<> subscribed) { answers.push_back(std::move(subscribed)); };
    // Without a device token this subscription fails and its tag is not recorded; the two calls
    // after registration both record TOPIC_ALL.
    push.subscribe("TOPIC_ALL", record);
    push.registerDeviceToken(std::string(32, '\x07'));
    push.subscribe("TOPIC_ALL", record);
    push.subscribe("TOPIC_ALL");  // the answer may be ignored
    drainMainQueue();
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_FALSE(answers[0]);
    EXPECT_EQ(answers[0].error().message, "no device token registered");
    EXPECT_TRUE(answers[1]);
    EXPECT_EQ(push.deviceToken(), std::string(32, '\x07'));
    EXPECT_EQ(push.subscribedTags(), (std::vector<std::string>{"TOPIC_ALL", "TOPIC_ALL"}));
}

TEST_F(ClientsTest, PushKeepsHandedNotificationsAndTheAlertSwitch) {
    PushClient& push = PushClient::shared();
    EXPECT_TRUE(push.autoAlert());
    push.setAutoAlert(false);
    nlohmann::json notification = {{"aps", {{"alert", "充值成功"}}}};
    push.handleRemoteNotification(notification);
    EXPECT_FALSE(push.autoAlert());
    EXPECT_EQ(push.handledNotifications(), (std::vector<nlohmann::json>{notification}));
    // reset restores autoAlert to true and forgets the handled notifications.
    push.reset();
    EXPECT_TRUE(push.autoAlert());
    EXPECT_TRUE(push.handledNotifications().empty());
}
