// Who is logged in: the answers, the silence of setting, and a reader on
// another thread while the main thread swaps users.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "ModelCatalogue.h"
#include "model/UserGlobal.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "support/TestEnvironment.h"

namespace vk::test {
namespace {

UserModel make(std::int64_t id, std::int64_t level, std::optional<std::string> typed = std::nullopt) {
    UserModel u;
    u.userId = id;
    u.ConsumerNo = "1390000000" + std::to_string(id);
    u.Password = "cred" + std::to_string(id);
    u.enablePassWord = std::move(typed);
    u.Level = level;
    return u;
}

class UserGlobalTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        UserGlobal::sharedUserGlobal().reset();
    }
    void TearDown() override {
        UserGlobal::sharedUserGlobal().reset();
        TestEnvironment::TearDown();
    }
};

struct StateCase {
    const char* name;
    std::optional<UserModel> held;
    bool isLogin;
    std::optional<std::string> consumerNo, passWord, enablePassWord;
    bool isTestUser;
};

TEST_F(UserGlobalTest, AnswersFollowTheHeldUser) {
    const StateCase cases[] = {
        {"LoggedOut", std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, false},
        {"Level99", make(1, 99, "typed"), true, "13900000001", "cred1", "typed", true},
        {"Level98", make(2, 98), true, "13900000002", "cred2", std::nullopt, false},
        {"Level100", make(3, 100), true, "13900000003", "cred3", std::nullopt, false},
        {"Level0", make(4, 0, ""), true, "13900000004", "cred4", "", false},
    };
    auto& state = UserGlobal::sharedUserGlobal();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.held) state.setUserModel(*c.held);
        else state.setUserModel(nullptr);
        EXPECT_EQ(state.getIsLogin(), c.isLogin);
        EXPECT_EQ(state.getConsumerNo(), c.consumerNo);
        EXPECT_EQ(state.getPassWord(), c.passWord);
        EXPECT_EQ(state.getEnablePassWord(), c.enablePassWord);
        EXPECT_EQ(state.getIsTestUser(), c.isTestUser);
        EXPECT_EQ(state.userModel() != nullptr, c.isLogin);
        if (c.held) {
            EXPECT_EQ(*state.userModel(), *c.held);
        }
    }
}

TEST_F(UserGlobalTest, HeldUserIsTheOneSet) {
    auto& state = UserGlobal::sharedUserGlobal();
    auto first = std::make_shared<const UserModel>(make(1, 3));
    state.setUserModel(first);
    EXPECT_EQ(state.userModel(), first);
    auto held = state.userModel();
    state.setUserModel(make(2, 3));
    // A reader that took the earlier user keeps it whole.
    EXPECT_EQ(held->userId, 1);
    EXPECT_EQ(state.userModel()->userId, 2);
    state.reset();
    EXPECT_FALSE(state.getIsLogin());
}

TEST_F(UserGlobalTest, SettingPostsNothingAndStoresNothing) {
    int heard = 0;
    std::vector<NotificationCenter::Token> tokens;
    for (const char* name : {"com.tarnwick.Velkor.login", "com.tarnwick.Velkor.logout",
                             "com.tarnwick.Velkor.userInfoChanged"}) {
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(name, nullptr,
                                                                          [&](const Notification&) { ++heard; }));
    }
    const auto filesBefore = std::distance(std::filesystem::recursive_directory_iterator(dataRoot),
                                           std::filesystem::recursive_directory_iterator());
    auto& state = UserGlobal::sharedUserGlobal();
    state.setUserModel(make(1, 3));
    state.setUserModel(make(2, 99));
    state.setUserModel(nullptr);
    EXPECT_FALSE(RunLoop::main().hasPendingBlocks());
    advance(60);
    EXPECT_EQ(heard, 0);
    const auto filesAfter = std::distance(std::filesystem::recursive_directory_iterator(dataRoot),
                                          std::filesystem::recursive_directory_iterator());
    EXPECT_EQ(filesAfter, filesBefore);
}

// The session check asks getIsLogin on a background queue while the main
// thread logs in and out: the reader sees whole users only, and both states.
TEST_F(UserGlobalTest, BackgroundReaderSeesWholeUsersWhileTheMainThreadSwaps) {
    auto& state = UserGlobal::sharedUserGlobal();
    std::atomic<bool> done{false};
    std::atomic<long> loggedIn{0}, loggedOut{0}, torn{0};
    std::thread reader([&] {
        while (!done.load(std::memory_order_acquire)) {
            if (state.getIsLogin()) ++loggedIn;
            else ++loggedOut;
            if (auto u = state.userModel()) {
                // Every field of one user belongs to that user.
                const std::string id = std::to_string(u->userId);
                if (u->ConsumerNo != "1390000000" + id || u->Password != "cred" + id ||
                    u->Level != (u->userId % 2 ? 99 : 3))
                    ++torn;
            }
            (void)state.getIsTestUser();
            (void)state.getConsumerNo();
        }
    });
    for (int i = 0; i < 20000; ++i) {
        if (i % 3 == 2) state.setUserModel(nullptr);
        else state.setUserModel(make(i, i % 2 ? 99 : 3));
        if (i % 1000 == 0) std::this_thread::yield();
    }
    // Let the reader see the final state too.
    state.setUserModel(make(1, 99));
    while (loggedIn.load() == 0) std::this_thread::yield();
    state.setUserModel(nullptr);
    const long before = loggedOut.load();
    while (loggedOut.load() == before) std::this_thread::yield();
    done.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(loggedIn.load(), 0);
    EXPECT_GT(loggedOut.load(), 0);
    EXPECT_FALSE(state.getIsLogin());
}

} // namespace
} // namespace vk::test
