/*
 * Tests how settings files are checked and applied at start. The shipped sample must load
 * complete. Each required key is reported by name and file when it is cut out. Malformed hosts,
 * probes and screen sizes are refused. configurePlatform hands the sharing flags, device profile
 * and data root to the platform singletons. JSON documents are edited in memory and wrapped as
 * Settings under a chosen file name, which every problem message must quote. The last two tests
 * drive loadOrExit with real files: first as death tests expecting exit code 2, then end to end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/ShareClient.h"
#include "platform/device/Device.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/Settings.h"
#include "service/AppSettings.h"
#include "service/SettingKeys.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

using namespace vk;
namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using vk::test::ScopedEnv;

namespace {

// The sample is found beside the sources through VELKOR_SOURCE_DIR, a macro the build must define.
fs::path sampleFile() { return fs::path(VELKOR_SOURCE_DIR) / "settings.sample.json"; }

// Parses the sample as raw JSON for editing. EXPECT rather than ASSERT lets a missing file be
// reported while the test goes on with an empty object, on which later checks fail by themselves.
json sampleDocument() {
    auto text = readFile(sampleFile());
    EXPECT_TRUE(text) << "the repository's settings.sample.json is missing";
    return json::parse(text.value_or("{}"));
}

// Every value in the document, as its dotted key.
void collectLeaves(const json& node, const std::string& prefix, std::vector<std::string>& keys) {
    // Only objects are descended into, so arrays and nulls count as leaves; for
    // {"service":{"host":"h","port":1}} the keys are service.host and service.port.
    for (const auto& [name, value] : node.items()) {
        std::string key = prefix.empty() ? name : prefix + "." + name;
        if (value.is_object()) collectLeaves(value, key, keys);
        else keys.push_back(key);
    }
}

// Steps into each dotted segment but the last, then erases the last from the object reached; for
// service.host the dot at index 7 leads into document["service"] and "host" is erased. Non-const
// operator[] adds a missing segment instead of failing, so callers pass keys that collectLeaves
// found.
void eraseKey(json& document, const std::string& key) {
    json* node = &document;
    size_t start = 0;
    for (size_t dot; (dot = key.find('.', start)) != std::string::npos; start = dot + 1)
        node = &(*node)[key.substr(start, dot - start)];
    node->erase(key.substr(start));
}

// Both hooks install a null ShareClient, and TearDown also resets the current Device.
// configurePlatform writes into these shared objects, so a flag or profile left by one test would
// change the next.
class AppSettingsTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        ShareClient::install(nullptr);
    }
    void TearDown() override {
        ShareClient::install(nullptr);
        Device::current().reset();
        TestEnvironment::TearDown();
    }
};

// Loads the shipped file through Settings::load, requires checkRequired to find nothing missing,
// then pins the values the sample carries.
TEST_F(AppSettingsTest, TheShippedSampleIsCompleteAndCarriesTheDocumentedDefaults) {
    auto loaded = Settings::load(sampleFile());
    // The streamed message is evaluated only on failure, and ASSERT stops before an empty result
    // is dereferenced.
    ASSERT_TRUE(loaded) << loaded.error().message;
    const Settings& sample = *loaded.value();
    auto missing = AppSettings::checkRequired(sample);
    EXPECT_FALSE(missing) << missing->message;

    EXPECT_EQ(sample.integer(setting::servicePort), 10080);
    EXPECT_EQ(sample.text(setting::defaultMerchantCode), "S22");
    EXPECT_EQ(sample.text(setting::alipayReturnScheme), "XboUgbDSS");
    EXPECT_EQ(sample.text(setting::deviceModel), "iPhone7,1");
    EXPECT_EQ(sample.text(setting::deviceSystemVersion), "9.0");
    EXPECT_DOUBLE_EQ(sample.number(setting::screenWidth), 320);
    EXPECT_DOUBLE_EQ(sample.number(setting::screenHeight), 568);
    EXPECT_DOUBLE_EQ(sample.number(setting::screenScale), 2);
    EXPECT_EQ(sample.text(setting::addressBookAuthorization), "authorized");
    EXPECT_FALSE(sample.texts(setting::hotlineNumbers).empty());
    // The sample must never carry a usable key.
    EXPECT_THAT(sample.text(setting::alipayPrivateKey), HasSubstr("FAKE"));
}

// Cuts each leaf out of the sample in turn. checkRequired must name exactly that key and the file,
// unless the lambda calls the key optional, in which case nothing may be reported.
TEST_F(AppSettingsTest, EachRequiredValueOfTheSampleIsReportedWhenMissing) {
    json sample = sampleDocument();
    std::vector<std::string> keys;
    collectLeaves(sample, "", keys);
    // Keys under storage. or wechatPay., the two sharing flags and any key with a segment starting
    // with an underscore may be absent. rfind(prefix, 0) == 0 is a prefix test, so
    // storage.dataRoot matches and xstorage.a does not.
    auto optional = [](const std::string& key) {
        return key.rfind("storage.", 0) == 0 || key.rfind("wechatPay.", 0) == 0 ||
               key == setting::sharingWechatInstalled || key == setting::sharingQqInstalled ||
               key.find("._") != std::string::npos || key.rfind("_", 0) == 0;
    };
    int required = 0;
    for (const auto& key : keys) {
        // Each cut starts from a fresh copy, so exactly one key is absent per check.
        json document = sample;
        eraseKey(document, key);
        // cut.json is only a label, which the problem message must quote.
        auto missing = AppSettings::checkRequired(Settings(document, "cut.json"));
        if (optional(key)) {
            EXPECT_FALSE(missing) << key << ": " << missing->message;
            continue;
        }
        ++required;
        ASSERT_TRUE(missing) << key << " is not checked";
        EXPECT_EQ(missing->key, key);
        EXPECT_THAT(missing->message, HasSubstr("cut.json"));
    }
    // Without this, a sample whose keys were all optional would let the loop pass while checking
    // nothing.
    EXPECT_GT(required, 0);
}

// Sets one key of the sample at a time. checkRequired must accept it, or report that key together
// with the file name and a phrase saying what form was wanted.
TEST_F(AppSettingsTest, HostsProbesAndScreenSizesThatWouldMisleadAreRefused) {
    struct Case {
        const char* key;
        json value;
        const char* problem;  // nullptr: accepted
    };
    // service.host takes only a bare name, IPv4 address or bracketed IPv6 address, with no scheme,
    // port, path, user, fragment, space or empty value. The probe host also allows a port from 1
    // to 65535, and even a scheme and trailing slash. Screen sides must lie in 100 to 4096 and
    // scale in 1 to 4.
    const std::vector<Case> cases = {
        {setting::serviceHost, "api.example.invalid", nullptr},
        {setting::serviceHost, "10.0.0.1", nullptr},
        {setting::serviceHost, "[::1]", nullptr},
        {setting::serviceHost, "127.0.0.1/evil?x=", "bare host"},
        {setting::serviceHost, "http://api.example.invalid", "bare host"},
        {setting::serviceHost, "api.example.invalid:8080", "bare host"},
        {setting::serviceHost, "user@api.example.invalid", "bare host"},
        {setting::serviceHost, "api.example.invalid#x", "bare host"},
        {setting::serviceHost, "", "bare host"},
        {setting::serviceHost, "api example", "bare host"},
        {setting::reachabilityProbeHost, "127.0.0.1:10080", nullptr},
        {setting::reachabilityProbeHost, "probe.example.invalid", nullptr},
        {setting::reachabilityProbeHost, "[::1]:80", nullptr},
        {setting::reachabilityProbeHost, "http://probe.example.invalid:8080/", nullptr},
        {setting::reachabilityProbeHost, "", "host with an optional port"},
        {setting::reachabilityProbeHost, ":99999999", "port between 1 and 65535"},
        {setting::reachabilityProbeHost, "127.0.0.1:0", "port between 1 and 65535"},
        {setting::reachabilityProbeHost, "127.0.0.1:", "port between 1 and 65535"},
        {setting::reachabilityProbeHost, "127.0.0.1/x?y", "host with an optional port"},
        {setting::screenWidth, 375, nullptr},
        {setting::screenWidth, 1e9, "between 100 and 4096"},
        {setting::screenWidth, 0, "between 100 and 4096"},
        {setting::screenHeight, -568, "between 100 and 4096"},
        {setting::screenHeight, 1e9, "between 100 and 4096"},
        {setting::screenScale, 3, nullptr},
        {setting::screenScale, 0, "between 1 and 4"},
        {setting::screenScale, 1e9, "between 1 and 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        json document = sampleDocument();
        json* node = &document;
        std::string key = c.key;
        // The same walk as eraseKey, but it erases the consumed prefix each step; operator[]
        // creates any missing group, so device.screen.width lands in
        // document["device"]["screen"]["width"].
        for (size_t dot; (dot = key.find('.')) != std::string::npos; key.erase(0, dot + 1))
            node = &(*node)[key.substr(0, dot)];
        (*node)[key] = c.value;
        auto problem = AppSettings::checkRequired(Settings(document, "/etc/velkor/wrong.json"));
        if (!c.problem) {
            EXPECT_FALSE(problem) << problem->message;
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->key, c.key);
        EXPECT_THAT(problem->message, HasSubstr("/etc/velkor/wrong.json"));
        EXPECT_THAT(problem->message, HasSubstr(c.problem));
    }
}

// Only an explicit false in sharing.wechatInstalled or sharing.qqInstalled marks that app missing;
// absent, null and non-boolean values leave it installed. The WeChat flag governs three share
// targets and the QQ flag two, while the remaining targets stay installed in every case.
TEST_F(AppSettingsTest, TheSharingFlagsSayWhichAppsThePhoneHas) {
    const SharePlatform wechat[] = {SharePlatform::WechatSession, SharePlatform::WechatTimeline,
                                    SharePlatform::WechatFavorite};
    const SharePlatform qq[] = {SharePlatform::QQ, SharePlatform::Qzone};
    const SharePlatform others[] = {SharePlatform::SinaWeibo, SharePlatform::TencentWeibo, SharePlatform::Sms};
    struct Case {
        const char* name;
        json sharing;  // the "sharing" group's installed flags
        bool wechatInstalled, qqInstalled;
    };
    const Case cases[] = {
        {"absent", json::object(), true, true},
        {"null", {{"wechatInstalled", nullptr}, {"qqInstalled", nullptr}}, true, true},
        {"no WeChat", {{"wechatInstalled", false}}, false, true},
        {"no QQ", {{"wechatInstalled", true}, {"qqInstalled", false}}, true, false},
        {"neither", {{"wechatInstalled", false}, {"qqInstalled", false}}, false, false},
        {"not a flag counts as installed", {{"wechatInstalled", "no"}, {"qqInstalled", 0}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a phone that lacks both apps, so that what
        // the settings say shows, whatever the client's default.
        ShareClient::install(nullptr);
        for (auto p : wechat) ShareClient::shared().setPlatformInstalled(p, false);
        for (auto p : qq) ShareClient::shared().setPlatformInstalled(p, false);
        auto document = testSettings();
        // Only the case's own flags are copied into the sharing group, so the absent case adds
        // none.
        for (const auto& [key, value] : c.sharing.items()) document["sharing"][key] = value;
        AppSettings::configurePlatform(Settings(document, "phone.json"));

        const ShareClient& client = ShareClient::shared();
        for (auto p : wechat) EXPECT_EQ(client.isPlatformInstalled(p), c.wechatInstalled) << sharePlatformName(p);
        for (auto p : qq) EXPECT_EQ(client.isPlatformInstalled(p), c.qqInstalled) << sharePlatformName(p);
        for (auto p : others) EXPECT_TRUE(client.isPlatformInstalled(p)) << sharePlatformName(p);
    }
}

// The reset first ensures the profile read afterwards comes from configurePlatform and not from an
// earlier test.
TEST_F(AppSettingsTest, TheDeviceSettingsDescribeThePhone) {
    Device::current().reset();
    auto document = testSettings();
    document["device"]["model"] = "iPhone8,2";
    document["device"]["systemVersion"] = "10.3";
    document["device"]["screen"] = {{"width", 414}, {"height", 736}, {"scale", 3}};
    AppSettings::configurePlatform(Settings(document, "phone.json"));

    const DeviceProfile profile = Device::current().profile();
    EXPECT_EQ(profile.model, "iPhone8,2");
    EXPECT_EQ(profile.systemVersion, "10.3");
    EXPECT_DOUBLE_EQ(profile.screenSize.width, 414);
    EXPECT_DOUBLE_EQ(profile.screenSize.height, 736);
    EXPECT_DOUBLE_EQ(profile.screenScale, 3);
}

// After configurePlatform, AppPaths::reset takes the root from storage.dataRoot. Absolute paths
// stay as given and ~ expands with HOME. Relative paths join the settings file's directory and are
// normalized, so data/../phone-data under /etc/velkor gives /etc/velkor/phone-data. Null, empty or
// non-text values fall back to XDG_DATA_HOME plus velkor.
TEST_F(AppSettingsTest, TheDataRootSettingChoosesTheRootUntilAnotherIsInstalled) {
    // Fixed HOME and XDG_DATA_HOME make every expected path exact.
    ScopedEnv home("HOME", "/home/tester");
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    struct Case {
        json dataRoot;
        fs::path expected;
    } cases[] = {
        {"/var/lib/velkor", "/var/lib/velkor"},
        {"~/phone", "/home/tester/phone"},
        {"~", "/home/tester"},
        {"data/../phone-data", "/etc/velkor/phone-data"},
        {nullptr, "/srv/data/velkor"},
        {"", "/srv/data/velkor"},
        {5, "/srv/data/velkor"},  // refused at start; here it is logged and ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataRoot.dump());
        auto document = testSettings();
        document["storage"] = {{"dataRoot", c.dataRoot}};
        AppSettings::configurePlatform(Settings(document, "/etc/velkor/settings.json"));
        AppPaths::reset();
        EXPECT_EQ(AppPaths::current().root(), c.expected);
    }

    auto document = testSettings();
    document["storage"] = {{"dataRoot", "/var/lib/velkor"}};
    AppSettings::configurePlatform(Settings(document, "/etc/velkor/settings.json"));
    // An explicitly installed root replaces the configured one until the next reset, which returns
    // to /var/lib/velkor.
    AppPaths::install(dataRoot);
    EXPECT_EQ(AppPaths::current().root(), dataRoot) << "an installed root wins";
    AppPaths::reset();
    EXPECT_EQ(AppPaths::current().root(), "/var/lib/velkor");
}

using AppSettingsDeathTest = AppSettingsTest;

// Each bad file must end the process with code 2 and a stderr message matching the regex: broken
// JSON, a missing service.host named with its file, and a host carrying a path.
TEST_F(AppSettingsDeathTest, StartUpExitsWithCodeTwoOnABadFileAndOnAMissingOrWrongKey) {
    // The threadsafe style re-runs the test program up to the death statement instead of forking
    // the running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::path broken = dataRoot / "broken.json";
    ASSERT_TRUE(writeFileAtomically(broken, "{"));
    std::string brokenPath = broken.string();
    // loadOrExit takes argc and argv as main would; 3 counts the program name, --settings and the
    // path.
    const char* brokenArgs[] = {"velkor", "--settings", brokenPath.c_str()};
    // The file holds only an opening brace, which cannot be parsed.
    EXPECT_EXIT(AppSettings::loadOrExit(3, brokenArgs), ::testing::ExitedWithCode(2), "broken JSON");

    json document = sampleDocument();
    eraseKey(document, setting::serviceHost);
    fs::path incomplete = dataRoot / "incomplete.json";
    ASSERT_TRUE(writeFileAtomically(incomplete, document.dump()));
    std::string incompletePath = incomplete.string();
    const char* incompleteArgs[] = {"velkor", "--settings", incompletePath.c_str()};
    EXPECT_EXIT(AppSettings::loadOrExit(3, incompleteArgs), ::testing::ExitedWithCode(2),
                "incomplete.json.*\"service.host\" is missing");

    document = sampleDocument();
    document["service"]["host"] = "127.0.0.1/evil?x=";
    fs::path wrong = dataRoot / "wrong.json";
    ASSERT_TRUE(writeFileAtomically(wrong, document.dump()));
    std::string wrongPath = wrong.string();
    const char* wrongArgs[] = {"velkor", "--settings", wrongPath.c_str()};
    EXPECT_EXIT(AppSettings::loadOrExit(3, wrongArgs), ::testing::ExitedWithCode(2),
                "wrong.json.*\"service.host\" must be a bare host");
}

// A full load from disk. loadOrExit returns the settings, makes them current and configures the
// platform. So a relative dataRoot of phone resolves beside the file, to dataRoot/conf/phone; QQ
// ends up off while WeChat stays installed.
TEST_F(AppSettingsTest, StartUpInstallsTheSettingsAndHandsThePlatformItsPart) {
    json document = sampleDocument();
    document["storage"]["dataRoot"] = "phone";
    document["sharing"]["qqInstalled"] = false;
    fs::path file = dataRoot / "conf" / "settings.json";
    ASSERT_TRUE(writeFileAtomically(file, document.dump()));
    std::string path = file.string();
    const char* args[] = {"velkor", "--settings", path.c_str()};

    auto settings = AppSettings::loadOrExit(3, args);
    EXPECT_EQ(Settings::current(), settings);
    AppPaths::reset();
    EXPECT_EQ(AppPaths::current().root(), dataRoot / "conf" / "phone");
    EXPECT_FALSE(ShareClient::shared().isPlatformInstalled(SharePlatform::QQ));
    EXPECT_TRUE(ShareClient::shared().isPlatformInstalled(SharePlatform::WechatSession));
}

} // namespace
