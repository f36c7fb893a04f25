/*
 * Tests Session: the password hash is the lowercase hex MD5 of the raw bytes, and begin holds and
 * stores the user, remembers the account and password, and posts the login notification on the
 * next turn. end, announceLogout, restore and forgetStored are tested as separate steps, and
 * refresh takes new values only for the same account while keeping the held credential. The
 * fixture records the names of the login, logout and user-changed notifications in the order they
 * are posted.
 */
#include <string>

#include "platform/core/NotificationCenter.h"
#include "service/ServiceNames.h"
#include "service/Session.h"
#include "support/ServiceTest.h"

using namespace std::string_literals;

namespace vk::test {
namespace {

// Lowercase hex MD5 of the password's exact bytes.
TEST(SessionPasswordHash, Md5HexOfEveryByte) {
    const struct {
        std::string password;
        const char* hash;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"123456", "e10adc3949ba59abbe56e057f20f883e"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        // A NUL byte does not end the password: login and registration hash
        // the same bytes.
        {"a\0b"s, "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Session::passwordHash(c.password), c.hash) << c.password;
}

class SessionTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        auto& center = NotificationCenter::defaultCenter();
        for (const char* name : {notification::login, notification::logout, notification::userInfoChanged}) {
            // Captures the name so that the record shows which notification arrived.
            tokens.push_back(center.addObserver(name, nullptr, [this, name](const Notification&) {
                posted.push_back(name);
            }));
        }
    }

    std::vector<std::string> posted;
    std::vector<NotificationCenter::Token> tokens;
};

TEST_F(SessionTest, BeginHoldsAndStoresTheUserThenAnnouncesTheLogin) {
    // begin must replace this earlier stored account with the new one.
    Session::store(sampleUser(7));  // an earlier account's login
    UserModel user = sampleUser(42);
    user.enablePassWord = "typed";
    Session::begin(user);
    EXPECT_EQ(*UserGlobal::sharedUserGlobal().userModel(), user);
    auto stored = Session::stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, user);
    EXPECT_EQ(Session::rememberedAccountNo(), user.ConsumerNo);
    // The remembered password is taken from enablePassWord.
    EXPECT_EQ(Session::rememberedPassword(), "typed");
    EXPECT_TRUE(posted.empty()) << "the login is announced on the next turn";
    settle();
    EXPECT_EQ(posted, (std::vector<std::string>{notification::login}));
}

TEST_F(SessionTest, EndForgetsTheHeldUserButRestoreBringsTheStoredOneBack) {
    Session::begin(sampleUser(42));
    settle();
    posted.clear();
    // end drops the held user without posting anything, and announceLogout posts the logout
    // separately.
    Session::end();
    EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin());
    Session::announceLogout();
    EXPECT_EQ(posted, (std::vector<std::string>{notification::logout}));
    // restore takes the stored user back from storage, and after forgetStored it finds nothing.
    Session::restore();
    ASSERT_TRUE(UserGlobal::sharedUserGlobal().userModel());
    EXPECT_EQ(*UserGlobal::sharedUserGlobal().userModel(), sampleUser(42));
    Session::forgetStored();
    Session::restore();
    EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin());
}

// A new balance for the same account is taken and posts userInfoChanged. Identical values post
// nothing. A different account id is ignored entirely.
TEST_F(SessionTest, RefreshTakesOnlyTheSameAccountsValues) {
    const struct {
        const char* name;
        std::int64_t freshId;
        double money;
        bool changes;
    } cases[] = {
        {"same account, new balance", 42, 99.5, true},
        {"same account, same values", 42, 12.5, false},
        {"another account", 43, 99.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserModel held = sampleUser(42);
        Session::begin(held);
        settle();
        posted.clear();
        UserModel fresh = sampleUser(c.freshId);
        // The fresh Password must never replace the held one.
        fresh.Password = "not-taken";
        fresh.Money = c.money;
        Session::refresh(fresh);
        settle();
        auto now = UserGlobal::sharedUserGlobal().userModel();
        ASSERT_TRUE(now);
        EXPECT_EQ(now->Password, held.Password) << "the credential is kept";
        EXPECT_EQ(now->Money, c.changes ? c.money : held.Money);
        // The stored copy follows the held user's values.
        EXPECT_EQ(Session::stored()->Money, now->Money);
        EXPECT_EQ(posted, c.changes ? std::vector<std::string>{notification::userInfoChanged}
                                    : std::vector<std::string>{});
    }
}

} // namespace
} // namespace vk::test
