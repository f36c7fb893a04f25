/*
 * Tests how UserModuleData keeps the logged-in user across starts, how it splits credentials from
 * the rest of the user, and how it builds addresses that carry the user query. Saving writes the
 * user without its two credential fields to the archive under Documents and puts those fields in
 * the SecureStore items "Password" and "enablePassWord". Reading joins the two parts again. It
 * moves credentials out of an archive that still holds them only when the installed store
 * persists. Malformed archives read as nobody. Cleaning drops the user but keeps the remembered
 * account and typed password.
 */
#include <filesystem>

#include "platform/json/Mapping.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/storage/MemoryStore.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "service/ProjDataConfig.h"
#include "service/UserModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

class StoredLoginTest : public ServiceTest {
protected:
    // The tests check this resolves to Documents under the fixture's dataRoot, so every file check
    // below looks at the file the service really writes.
    std::filesystem::path archive() const { return UserModuleData::archiverPathWithFileName("user.archiver"); }
    // A missing file reads as an empty string, so every find() below reports no match; tests that
    // need the file to exist assert non-emptiness separately.
    std::string archiveBytes() const { return readFile(archive()).value_or(""); }
    // Yields nullopt when the item is absent, which the cleaning test relies on.
    std::optional<std::string> secure(const std::string& item) { return SecureStore::current()->get(item); }

    // Both credential fields get distinctive fragments, so a plain substring search of the archive
    // bytes shows whether either leaked.
    UserModel typedLogin() {
        UserModel user = sampleUser();
        user.Password = "cred-Q7#x";
        user.enablePassWord = "typed&pw 9";
        return user;
    }
};

TEST_F(StoredLoginTest, ArchiveHoldsNoCredentialAndTheSecureStoreHoldsBoth) {
    UserModel user = typedLogin();
    // Starting from no archive makes the bytes read below come only from this save.
    UserModuleData::cleanUserFromDisk();
    logIn(user);
    UserModuleData::saveLoginUserToDisk(user);

    EXPECT_EQ(archive(), dataRoot / "Documents" / "user.archiver");
    std::string bytes = archiveBytes();
    ASSERT_FALSE(bytes.empty());
    // Neither the values nor the field names may appear, so the fields are left out of the
    // archive, not just blanked.
    EXPECT_EQ(bytes.find("cred-Q7"), std::string::npos);
    EXPECT_EQ(bytes.find("typed&pw"), std::string::npos);
    EXPECT_EQ(bytes.find("Password"), std::string::npos);
    EXPECT_EQ(bytes.find("enablePassWord"), std::string::npos);
    // The account number must still be present, which shows the archive holds the user and the
    // empty-credential checks above are not passing on an unrelated file.
    EXPECT_NE(bytes.find("13800138000"), std::string::npos);

    EXPECT_EQ(secure("Password"), "cred-Q7#x");
    EXPECT_EQ(secure("enablePassWord"), "typed&pw 9");
    EXPECT_EQ(UserDefaults::standard()->textValue("userName"), "13800138000");
    EXPECT_EQ(UserModuleData::getAccountNo(), "13800138000");
    // getPassword returns the typed enablePassWord value, not the Password field, and its presence
    // is what makes isRemeberPassword true.
    EXPECT_EQ(UserModuleData::getPassword(), "typed&pw 9");
    EXPECT_TRUE(UserModuleData::isRemeberPassword());

    auto restored = UserModuleData::getLoginUserFromDisk();
    ASSERT_TRUE(restored);
    // Full equality proves the credentials were taken back from the secure store and joined into
    // the restored user.
    EXPECT_EQ(*restored, user);
}

// A user picked without a typed password must not erase the remembered one, even though the
// archive was cleaned in between.
TEST_F(StoredLoginTest, ALoginWithoutATypedPasswordKeepsTheRememberedOne) {
    UserModel first = typedLogin();
    UserModuleData::saveLoginUserToDisk(first);
    UserModel picked = sampleUser(43);  // from the merchant picker: no typed password
    picked.Password = "cred-2";
    UserModuleData::cleanUserFromDisk();
    UserModuleData::saveLoginUserToDisk(picked);
    EXPECT_EQ(UserModuleData::getPassword(), "typed&pw 9");
    // Password is overwritten by the new user's value, while enablePassWord keeps the earlier
    // typed one, as the next checks show.
    EXPECT_EQ(secure("Password"), "cred-2");
    auto restored = UserModuleData::getLoginUserFromDisk();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->userId, 43);
    EXPECT_EQ(restored->enablePassWord, "typed&pw 9") << "the remembered password comes back with the user";
}

// A persisting store lets reading move credentials out of an archive written with them and rewrite
// the archive without them.
TEST_F(StoredLoginTest, AnOldArchiveWithCredentialsStartsLoggedInAndIsRewrittenClean) {
    SecureStore::install(std::make_shared<MemoryStore>(/*persists=*/true));
    UserModel user = typedLogin();
    nlohmann::json old = json::encode(user);
    // These guards make sure the encoder really emits both credential fields; without them the
    // test could pass on an archive that never held credentials.
    ASSERT_TRUE(old.contains("Password"));
    ASSERT_TRUE(old.contains("enablePassWord"));
    ASSERT_TRUE(KeyedArchive::writeJsonText(archive(), old.dump()));

    auto restored = UserModuleData::getLoginUserFromDisk();
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, user);
    std::string bytes = archiveBytes();
    EXPECT_EQ(bytes.find("cred-Q7"), std::string::npos);
    EXPECT_EQ(bytes.find("typed&pw"), std::string::npos);
    // After the read, the secure store holds exactly the values the archive carried.
    EXPECT_EQ(secure("Password"), "cred-Q7#x");
    EXPECT_EQ(secure("enablePassWord"), "typed&pw 9");

    // Read again: the same user, now from the clean archive.
    auto again = UserModuleData::getLoginUserFromDisk();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, user);
}

// With a store that does not persist, moving the credentials would lose them at the next start, so
// the archive that holds them must stay as it was.
TEST_F(StoredLoginTest, AStoreThatDoesNotPersistLeavesAnOldArchiveItsCredentials) {
    // The memory-only store of a session without a Secret Service.
    SecureStore::install(std::make_shared<MemoryStore>(/*persists=*/false));
    UserModel user = typedLogin();
    ASSERT_TRUE(KeyedArchive::writeJsonText(archive(), json::encode(user).dump()));
    const std::string before = archiveBytes();

    // Start after start: the archive is left as it was and the user stays
    // logged in, also after the session saved a refreshed user.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // A fresh non-persisting store in each pass stands for a new start: nothing saved in the
        // previous pass survives in it.
        SecureStore::install(std::make_shared<MemoryStore>(false));  // the memory of the last run is gone
        auto restored = UserModuleData::getLoginUserFromDisk();
        ASSERT_TRUE(restored);
        EXPECT_EQ(*restored, user);
        // Comparing the positions with those of the untouched bytes shows that reading changed
        // nothing about where the credential sits.
        EXPECT_EQ(archiveBytes().find("cred-Q7"), before.find("cred-Q7"));
        // Saving the same user again must keep the credential in the archive, because the archive
        // is its only lasting copy.
        UserModuleData::saveLoginUserToDisk(*restored);
        EXPECT_NE(archiveBytes().find("cred-Q7"), std::string::npos) << "the only copy was dropped";
    }

    // Another user's login never inherits them, and a new archive holds none.
    UserModel other = sampleUser(77);
    other.Password = "other-cred";
    // A different user (id 77) takes nothing from the earlier user, and its own credential is
    // still kept out of the archive.
    UserModuleData::saveLoginUserToDisk(other);
    EXPECT_EQ(archiveBytes().find("cred-Q7"), std::string::npos);
    EXPECT_EQ(archiveBytes().find("other-cred"), std::string::npos);

    // The remembered password an earlier version kept in the defaults stays there too.
    SecureStore::install(std::make_shared<MemoryStore>(false));
    // With the non-persisting store, a password in the user defaults is read from there and left
    // in place, unlike the moving case tested below.
    UserDefaults::standard()->setText("enablePassWord", "typed-old");
    EXPECT_EQ(UserModuleData::getPassword(), "typed-old");
    EXPECT_EQ(UserDefaults::standard()->textValue("enablePassWord"), "typed-old");
}

// Each row leaves the archive in a different bad or incomplete state, and each must read as no
// user rather than as a partial one.
TEST_F(StoredLoginTest, WhatReadsAsNobody) {
    struct Row {
        const char* name;
        std::function<void()> prepare;
    };
    const std::vector<Row> rows = {
        {"no file", [] {}},
        {"not an archive", [&] { writeFileAtomically(archive(), "garbage"); }},
        {"archive without json", [&] {
             KeyedArchive a;
             a.setText("other", "{}");
             a.write(archive());
         }},
        {"json not an object", [&] { KeyedArchive::writeJsonText(archive(), "[1]"); }},
        {"no credential kept", [&] {
             nlohmann::json j = json::encode(sampleUser());
             // Without a Password in either the archive or the secure store there is no complete
             // login, so nobody is restored.
             j.erase("Password");
             KeyedArchive::writeJsonText(archive(), j.dump());
         }},
        {"required key missing", [&] {
             nlohmann::json j = json::encode(sampleUser());
             // Erasing a field the decoder requires makes the whole archive unreadable as a user.
             j.erase("SMinute");
             KeyedArchive::writeJsonText(archive(), j.dump());
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts with no archive and no secure Password, so no row leans on what the
        // previous row left behind.
        std::filesystem::remove(archive());
        SecureStore::current()->remove("Password");
        row.prepare();
        EXPECT_EQ(UserModuleData::getLoginUserFromDisk(), nullptr);
    }
}

// Cleaning removes the archive and the secure Password but keeps the account number and the typed
// password used to prefill the next login.
TEST_F(StoredLoginTest, CleaningRemovesTheUserButKeepsTheRememberedLogin) {
    UserModuleData::saveLoginUserToDisk(typedLogin());
    UserModuleData::cleanUserFromDisk();
    EXPECT_FALSE(std::filesystem::exists(archive()));
    EXPECT_EQ(secure("Password"), std::nullopt);
    EXPECT_EQ(UserModuleData::getLoginUserFromDisk(), nullptr);
    EXPECT_EQ(UserModuleData::getAccountNo(), "13800138000");
    EXPECT_EQ(UserModuleData::getPassword(), "typed&pw 9");
    // A second clean with nothing left must not fail or disturb the remembered values.
    UserModuleData::cleanUserFromDisk();  // nothing left to remove: no harm
}

// A password left in the user defaults is moved into the secure store on the first read, when it
// is text or bytes that form valid UTF-8.
TEST_F(StoredLoginTest, AnOldRememberedPasswordInTheUserDefaultsIsMovedOnce) {
    struct Row {
        const char* name;
        UserDefaults::Value old;
        std::optional<std::string> expected;
    };
    SecureStore::install(std::make_shared<MemoryStore>(/*persists=*/true));
    // Non-ASCII characters plus '&' and space check that the value passes through the move
    // unchanged.
    const std::string text = "旧密码 1&2";
    const std::vector<Row> rows = {
        {"data", UserDefaults::Bytes(text.begin(), text.end()), text},
        {"text", text, text},
        {"data that is not UTF-8", UserDefaults::Bytes{0xff, 0xfe, 0x41}, std::nullopt},
        {"a number", std::int64_t{5}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with no secure value, so the migration runs anew.
        SecureStore::current()->remove("enablePassWord");
        auto defaults = UserDefaults::standard();
        defaults->set("enablePassWord", row.old);
        EXPECT_EQ(UserModuleData::getPassword(), row.expected);
        if (row.expected) {
            // A moved value is deleted from the defaults and is now served from the secure store.
            EXPECT_FALSE(defaults->contains("enablePassWord"));
            EXPECT_EQ(secure("enablePassWord"), row.expected);
            // Later reads come from the secure store, not from a new default.
            defaults->setText("enablePassWord", "newer");
            EXPECT_EQ(UserModuleData::getPassword(), row.expected);
        } else {
            EXPECT_EQ(secure("enablePassWord"), std::nullopt);
        }
        defaults->remove("enablePassWord");
    }
    SecureStore::current()->remove("enablePassWord");
    // With no value in either place there is no password and nothing remembered.
    EXPECT_EQ(UserModuleData::getPassword(), std::nullopt);
    EXPECT_FALSE(UserModuleData::isRemeberPassword());
}

// getURLStringWithUserInfo appends the user query only to addresses on the service's own origin:
// same scheme, same host in any letter case, same port, with no user information before the host.
TEST_F(StoredLoginTest, OnlyTheServicesOwnPagesCarryTheUserQuery) {
    nlohmann::json settings = testSettings();
    settings["service"]["host"] = "svc.example";
    settings["service"]["port"] = 10080;
    Settings::install(settings);
    // The web base is built from the configured host and port plus "/h5".
    ASSERT_EQ(ProjDataConfig::GET_WEB_URL(), "http://svc.example:10080/h5");
    UserModel user = sampleUser();
    user.Password = "a&b#c d";
    // The password's '&', '#' and space are percent-encoded as %26, %23 and %20, so they cannot
    // end the parameter or start a fragment.
    const std::string query = "UserId=42&SellerID=7&password=a%26b%23c%20d&OS=IOS";
    struct Row {
        const char* name;
        bool loggedIn;
        std::string address;
        std::string expected;
    };
    // The query goes after '?' when the address has none, and after '&' when it already has one.
    const std::vector<Row> rows = {
        {"web base, no question mark", true, "http://svc.example:10080/h5/rw",
         "http://svc.example:10080/h5/rw?" + query},
        {"web base, with a query", true, "http://svc.example:10080/h5/ad?x=1",
         "http://svc.example:10080/h5/ad?x=1&" + query},
        {"service port written as it is", true, "http://svc.example:10080", "http://svc.example:10080?" + query},
        {"service host in capitals", true, "http://SVC.Example:10080/h5/dj", "http://SVC.Example:10080/h5/dj?" + query},
        // Another port or scheme of the same host is another program.
        {"service host on the default port", true, "http://svc.example/shop", "http://svc.example/shop"},
        {"service host on another port", true, "http://svc.example:10081/shop", "http://svc.example:10081/shop"},
        {"service host and port over https", true, "https://svc.example:10080/shop",
         "https://svc.example:10080/shop"},
        {"service host over https on its default port", true, "https://svc.example/shop",
         "https://svc.example/shop"},
        // A name before the host: the page is not taken for the service's.
        {"the service's name as user information, another port", true,
         "http://svc.example@svc.example:10081/mall", "http://svc.example@svc.example:10081/mall"},
        {"user information on the service's own origin", true, "http://u:p@svc.example:10080/h5/rw",
         "http://u:p@svc.example:10080/h5/rw"},
        {"an empty user name on the service's own origin", true, "http://@svc.example:10080/h5/rw",
         "http://@svc.example:10080/h5/rw"},
        {"service host, Chinese and a space in the query", true, "http://svc.example:10080/h5/shop?n=小 店",
         "http://svc.example:10080/h5/shop?n=小 店&" + query},
        {"logged out", false, "http://svc.example:10080/h5/shop",
         "http://svc.example:10080/h5/shop?UserId=0&SellerID=0&password=&OS=IOS"},
        {"another host", true, "http://ads.example/land", "http://ads.example/land"},
        {"another host with a query", true, "http://ads.example/land?c=2", "http://ads.example/land?c=2"},
        {"a host that only ends with the service's", true, "http://evilsvc.example/p", "http://evilsvc.example/p"},
        {"a host that only starts with the service's", true, "http://svc.example.evil.test/p",
         "http://svc.example.evil.test/p"},
        {"the service's name as user information", true, "http://svc.example@evil.test/p",
         "http://svc.example@evil.test/p"},
        {"the service's name in the path", true, "http://evil.test/svc.example", "http://evil.test/svc.example"},
        {"no scheme", true, "svc.example/h5/rw", "svc.example/h5/rw"},
        {"no address, logged out", false, "", "?UserId=0&SellerID=0&password=&OS=IOS"},
        {"a query alone", true, "?from=app", "?from=app&" + query},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Logging out resets the global user, so the query then carries zero ids and an empty
        // password.
        if (row.loggedIn) logIn(user);
        else UserGlobal::sharedUserGlobal().reset();
        EXPECT_EQ(UserModuleData::getURLStringWithUserInfo(row.address), row.expected);
    }

    // Ad pages: the picture's id follows the query, or starts one.
    logIn(user);
    // getAdPageURLString adds PicID after the user query on the service's own pages. On other
    // origins, such as port 8080, PicID alone starts or extends the query.
    EXPECT_EQ(UserModuleData::getAdPageURLString("http://svc.example:10080/h5/ad", 5),
              "http://svc.example:10080/h5/ad?" + query + "&PicID=5");
    EXPECT_EQ(UserModuleData::getAdPageURLString("http://ads.example/land", 5), "http://ads.example/land?PicID=5");
    EXPECT_EQ(UserModuleData::getAdPageURLString("http://ads.example/land?c=2", 5),
              "http://ads.example/land?c=2&PicID=5");
    EXPECT_EQ(UserModuleData::getAdPageURLString("http://svc.example:8080/ad", 5), "http://svc.example:8080/ad?PicID=5");

    // A service on its scheme's own port: the port may be written or not.
    settings["service"]["scheme"] = "https";
    // On https at 443, the service origin matches whether or not the port is written. Plain http
    // on either port is a different origin.
    settings["service"]["port"] = 443;
    Settings::install(settings);
    const std::vector<Row> defaultPort = {
        {"no port written", true, "https://svc.example/h5/rw", "https://svc.example/h5/rw?" + query},
        {"the default port written", true, "https://svc.example:443/h5/rw", "https://svc.example:443/h5/rw?" + query},
        {"plain http on the default port", true, "http://svc.example/h5/rw", "http://svc.example/h5/rw"},
        {"plain http on the service's port", true, "http://svc.example:443/h5/rw", "http://svc.example:443/h5/rw"},
    };
    for (const auto& row : defaultPort) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UserModuleData::getURLStringWithUserInfo(row.address), row.expected);
    }
}

} // namespace
} // namespace vk::test
