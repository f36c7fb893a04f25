/*
 * Tests CallAttempt against the scripted service from ServiceTest. Each test sets replies by
 * request name, starts an attempt, and then waits with runUntil or waitForRequests for the
 * requests sent and the states reported. Every state passed to the attempt's callback is appended
 * to `told`, so a test can check both the order of reports and the final state(). Analytics events
 * and call-history records live in shared singletons. Analytics is therefore reset around each
 * test, and history records are counted against a value taken beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calling/CallAttempt.h"
#include "model/CallHistoryDBHelper.h"
#include "platform/clients/AnalyticsClient.h"
#include "service/ADShareModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

using State = CallAttempt::State;

class CallAttemptTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Reset both before and after so click-event counts in one test never include events from
        // another.
        AnalyticsClient::shared().reset();
        // Scripted for every test so that hangUp's CancelCall request always gets a success reply.
        service.reply("CancelCall", nlohmann::json{{"result", 1}, {"tip", ""}});
    }
    void TearDown() override {
        AnalyticsClient::shared().reset();
        ServiceTest::TearDown();
    }

    std::shared_ptr<CallAttempt> makeAttempt() {
        // The lambda captures this, so the attempt must not report states after the fixture is
        // gone.
        return CallAttempt::make([this](State state) { told.push_back(state); });
    }

    static size_t records() {
        // A failed read counts as zero records rather than failing the test.
        return CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecords().valueOr(std::vector<CallHistoryModel>{}).size();
    }

    // Returns the first value for key; an absent key and an empty value both yield an empty
    // string.
    static std::string formValue(const RecordedRequest& request, const std::string& key) {
        for (const auto& [k, v] : request.form) {
            if (k == key) return v;
        }
        return {};
    }

    std::vector<State> told;
};

// The call attempt on its own, without the overlay: what each reply makes
// of it, and that a closing attempt takes no reply.
TEST_F(CallAttemptTest, RepliesMoveTheStateUntilClosing) {
    struct Case {
        const char* name;
        int result;
        bool closeFirst;
        std::vector<State> told;
        State state;
    };
    // In the third case closing starts before the reply is handled, so nothing is reported and the
    // state stays Dialling even though the reply is a success.
    const Case cases[] = {
        {"call placed", 1, false, {State::Waiting}, State::Waiting},
        {"call refused", 0, false, {State::Failed}, State::Failed},
        {"reply after closing began", 1, true, {}, State::Dialling},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        service.clearRequests();
        // The history database keeps records across cases, so each case compares against its own
        // starting count.
        const size_t recordsBefore = records();
        service.reply("Call", nlohmann::json{{"result", c.result}, {"tip", "x"}});
        auto attempt = makeAttempt();
        // With no name set, start falls back to kStrangerName, which is checked right after.
        attempt->setName(std::nullopt);
        attempt->start("13800000001");
        EXPECT_EQ(attempt->name(), CallAttempt::kStrangerName);
        EXPECT_EQ(records(), recordsBefore + 1) << "the record is written before any reply";
        if (c.closeFirst) attempt->beginClosing();
        auto calls = waitForRequests("Call");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(formValue(calls[0], "PhoneNo"), "13800000001");
        if (c.closeFirst) {
            // One more request after the Call: once its outcome is in, the
            // Call's reply has had its time to arrive.
            Outcome<std::optional<RootModel>> marker;
            service.reply("RuleList", nlohmann::json{{"result", 1}, {"tip", "marker"}});
            ADShareModuleData::requestRuleWithAdvertPosID(AdvertPosShareRule, nullptr, marker.success(),
                                                          marker.failure());
            ASSERT_TRUE(runUntil([&] { return marker.done(); }));
            // Lets any work still queued after the marker run before checking that nothing was
            // reported.
            settle();
        } else {
            // Without closing, waiting for the first report is enough, since each reply yields
            // exactly one state.
            ASSERT_TRUE(runUntil([&] { return !told.empty(); }));
        }
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(attempt->state(), c.state);
    }
}

TEST_F(CallAttemptTest, RedialCallsAgainWithoutARecordAndHangUpCancelsUntilClosing) {
    service.reply("Call", nlohmann::json{{"result", 0}, {"tip", "忙"}});
    auto attempt = makeAttempt();
    attempt->setName("张三");
    attempt->start("13900000000");
    ASSERT_TRUE(runUntil([&] { return !told.empty(); }));
    const size_t recordsAfterStart = records();

    // Redial after a failure reports Dialling at once, with no wait needed. It sends a second
    // Call, writes no new record and logs a second click event.
    attempt->redial();
    EXPECT_EQ(told, (std::vector<State>{State::Failed, State::Dialling}));
    EXPECT_EQ(waitForRequests("Call", 2).size(), 2u);
    EXPECT_EQ(records(), recordsAfterStart);
    int clickCalls = 0;
    for (const auto& name : AnalyticsClient::shared().events()) clickCalls += name == CallAttempt::kClickCallEvent;
    EXPECT_EQ(clickCalls, 2);
    // The scripted result 0 still applies to the second Call, so it fails again as the third
    // report.
    ASSERT_TRUE(runUntil([&] { return told.size() == 3; }));
    EXPECT_EQ(told.back(), State::Failed);

    // While not closed, hangUp returns true and sends CancelCall.
    EXPECT_TRUE(attempt->hangUp());
    EXPECT_EQ(waitForRequests("CancelCall").size(), 1u);
    attempt->finish();
    EXPECT_EQ(attempt->state(), State::Closed);
    EXPECT_FALSE(attempt->hangUp()) << "nothing is cancelled once closed";
    attempt->redial();
    EXPECT_EQ(told.size(), 3u) << "no redial once closed";
    EXPECT_EQ(service.requestsFor("Call").size(), 2u);
}

} // namespace
} // namespace vk::test
