#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/FileIO.h"
#include "platform/storage/SettingKeys.h"
#include "platform/storage/Settings.h"
#include "support/TestEnvironment.h"

using namespace vk;
namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

fs::path sampleFile() { return fs::path(VELKOR_SOURCE_DIR) / "settings.sample.json"; }

json sampleDocument() {
    auto text = readFile(sampleFile());
    EXPECT_TRUE(text) << "the repository's settings.sample.json is missing";
    return json::parse(text.value_or("{}"));
}

// Every value in the document, as its dotted key.
void collectLeaves(const json& node, const std::string& prefix, std::vector<std::string>& keys) {
    for (const auto& [name, value] : node.items()) {
        std::string key = prefix.empty() ? name : prefix + "." + name;
        if (value.is_object()) collectLeaves(value, key, keys);
        else keys.push_back(key);
    }
}

void eraseKey(json& document, const std::string& key) {
    json* node = &document;
    size_t start = 0;
    for (size_t dot; (dot = key.find('.', start)) != std::string::npos; start = dot + 1)
        node = &(*node)[key.substr(start, dot - start)];
    node->erase(key.substr(start));
}

class SettingsTest : public vk::test::TestEnvironment {
protected:
    void TearDown() override {
        Settings::install(nullptr);
        TestEnvironment::TearDown();
    }

    fs::path writeSettings(const std::string& text) {
        fs::path file = dataRoot / "settings.json";
        EXPECT_TRUE(writeFileAtomically(file, text));
        return file;
    }
};

TEST_F(SettingsTest, AMissingFileIsNamedWithHowToGiveOne) {
    fs::path file = dataRoot / "nowhere" / "settings.json";
    auto loaded = Settings::load(file);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().file, file);
    EXPECT_THAT(loaded.error().message, HasSubstr(file.string()));
    EXPECT_THAT(loaded.error().message, HasSubstr("does not exist"));
    EXPECT_THAT(loaded.error().message, HasSubstr("--settings"));
}

TEST_F(SettingsTest, AFolderIsNotASettingsFile) {
    auto loaded = Settings::load(dataRoot);
    ASSERT_FALSE(loaded);
    EXPECT_THAT(loaded.error().message, HasSubstr(dataRoot.string()));
    EXPECT_THAT(loaded.error().message, HasSubstr("not a regular file"));
}

TEST_F(SettingsTest, BrokenJsonNamesFileAndPlaceButQuotesNoValue) {
    struct Case {
        const char* text;
        const char* place;
    } cases[] = {
        {"{\n  \"alipay\": {\n    \"privateKey\": \"MIIsecretKEYtext\n  }\n}", "line 4"},
        {"{\n \"push\": {\"appKey\": \"pushSECRET\" \n \"x\": 1}}", "line 3"},
        {"", "line 1"},
    };
    for (const auto& c : cases) {
        fs::path file = writeSettings(c.text);
        auto loaded = Settings::load(file);
        ASSERT_FALSE(loaded) << c.text;
        EXPECT_THAT(loaded.error().message, HasSubstr(file.string()));
        EXPECT_THAT(loaded.error().message, HasSubstr("broken JSON"));
        EXPECT_THAT(loaded.error().message, HasSubstr(c.place));
        EXPECT_THAT(loaded.error().message, Not(HasSubstr("SECRET")));
        EXPECT_THAT(loaded.error().message, Not(HasSubstr("secret")));
    }
}

TEST_F(SettingsTest, TheTopLevelMustBeAnObject) {
    fs::path file = writeSettings("[1, 2]");
    auto loaded = Settings::load(file);
    ASSERT_FALSE(loaded);
    EXPECT_THAT(loaded.error().message, HasSubstr(file.string()));
    EXPECT_THAT(loaded.error().message, HasSubstr("JSON object"));
}

TEST_F(SettingsTest, MissingAndIllTypedKeysNameFileKeyAndWhatWasWanted) {
    fs::path file = writeSettings(R"({
        "service": {"host": 42, "port": "10080", "scheme": "ftp", "big": 18446744073709551615},
        "merchant": {"hotlines": ["1", 2], "defaultCode": "S22"},
        "device": {"screen": {"scale": "2"}, "model": "x"},
        "flags": {"on": "yes"},
        "storage": {"dataRoot": 5}
    })");
    auto loaded = Settings::load(file);
    ASSERT_TRUE(loaded) << loaded.error().message;
    const Settings& settings = *loaded.value();

    using Lookup = std::function<SettingsError()>;
    auto fails = [](auto result) {
        EXPECT_FALSE(result);
        return result ? SettingsError{} : result.error();
    };
    struct Case {
        const char* key;
        Lookup lookup;
        const char* problem;
    } cases[] = {
        {"service.missing", [&] { return fails(settings.tryText("service.missing")); }, "is missing"},
        {"analytics.appKey", [&] { return fails(settings.tryText("analytics.appKey")); }, "is missing"},
        {"service.host", [&] { return fails(settings.tryText("service.host")); }, "must be text, not a whole number"},
        {"service.port", [&] { return fails(settings.tryInteger("service.port")); }, "must be a whole number, not text"},
        {"service.big", [&] { return fails(settings.tryInteger("service.big")); }, "too large"},
        {"service.scheme", [&] { return fails(settings.tryChoice("service.scheme", {"http", "https"})); },
         "must be one of \"http\", \"https\""},
        {"merchant.hotlines", [&] { return fails(settings.tryTexts("merchant.hotlines")); }, "element 1"},
        {"merchant.defaultCode", [&] { return fails(settings.tryTexts("merchant.defaultCode")); },
         "must be an array of texts, not text"},
        {"device.screen.scale", [&] { return fails(settings.tryNumber("device.screen.scale")); },
         "must be a number, not text"},
        {"device.model.name", [&] { return fails(settings.tryText("device.model.name")); },
         "\"device.model\" is text, not an object"},
        {"flags.on", [&] { return fails(settings.tryFlag("flags.on")); }, "must be true or false"},
        {"storage.dataRoot", [&] { return fails(settings.tryOptionalText("storage.dataRoot")); },
         "must be text, not a whole number"},
    };
    for (const auto& c : cases) {
        SettingsError error = c.lookup();
        EXPECT_EQ(error.key, c.key);
        EXPECT_EQ(error.file, file);
        EXPECT_THAT(error.message, HasSubstr(file.string())) << c.key;
        EXPECT_THAT(error.message, HasSubstr(std::string("\"") + c.key + "\"")) << c.key;
        EXPECT_THAT(error.message, HasSubstr(c.problem)) << c.key;
    }
}

TEST_F(SettingsTest, GettersReturnWellTypedValues) {
    Settings settings(json::parse(R"({
        "service": {"host": "h.example.invalid", "port": 10080, "scheme": "https"},
        "merchant": {"hotlines": ["01000000001", "01000000002"], "empty": []},
        "device": {"screen": {"scale": 2, "width": 320.5}},
        "flags": {"on": true},
        "storage": {"dataRoot": null}
    })"), "inline.json");
    EXPECT_EQ(settings.text("service.host"), "h.example.invalid");
    EXPECT_EQ(settings.integer("service.port", 1, 65535), 10080);
    EXPECT_EQ(settings.choice("service.scheme", {"http", "https"}), "https");
    EXPECT_EQ(settings.texts("merchant.hotlines"), (std::vector<std::string>{"01000000001", "01000000002"}));
    EXPECT_TRUE(settings.texts("merchant.empty").empty());
    EXPECT_DOUBLE_EQ(settings.number("device.screen.scale"), 2.0);
    EXPECT_DOUBLE_EQ(settings.number("device.screen.width"), 320.5);
    EXPECT_TRUE(settings.flag("flags.on"));
    EXPECT_EQ(settings.optionalText("storage.dataRoot"), std::nullopt);
    EXPECT_EQ(settings.optionalText("storage.absent"), std::nullopt);
    EXPECT_EQ(settings.optionalText("nothing.here.at.all"), std::nullopt);
}

TEST_F(SettingsTest, IntegerRangesAreChecked) {
    Settings settings(json{{"service", {{"port", 70000}, {"low", 0}, {"ok", 1}}}}, "inline.json");
    auto port = settings.tryInteger("service.port", 1, 65535);
    ASSERT_FALSE(port);
    EXPECT_THAT(port.error().message, HasSubstr("between 1 and 65535"));
    EXPECT_FALSE(settings.tryInteger("service.low", 1, 65535));
    EXPECT_TRUE(settings.tryInteger("service.ok", 1, 65535));
}

TEST_F(SettingsTest, TheShippedSampleIsCompleteAndCarriesTheDocumentedDefaults) {
    auto loaded = Settings::load(sampleFile());
    ASSERT_TRUE(loaded) << loaded.error().message;
    const Settings& sample = *loaded.value();
    auto missing = sample.checkRequired();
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

TEST_F(SettingsTest, EachRequiredValueOfTheSampleIsReportedWhenMissing) {
    json sample = sampleDocument();
    std::vector<std::string> keys;
    collectLeaves(sample, "", keys);
    auto optional = [](const std::string& key) {
        return key.rfind("storage.", 0) == 0 || key.rfind("wechatPay.", 0) == 0 ||
               key == setting::sharingWechatInstalled || key == setting::sharingQqInstalled ||
               key.find("._") != std::string::npos || key.rfind("_", 0) == 0;
    };
    int required = 0;
    for (const auto& key : keys) {
        json document = sample;
        eraseKey(document, key);
        auto missing = Settings(document, "cut.json").checkRequired();
        if (optional(key)) {
            EXPECT_FALSE(missing) << key << ": " << missing->message;
            continue;
        }
        ++required;
        ASSERT_TRUE(missing) << key << " is not checked";
        EXPECT_EQ(missing->key, key);
        EXPECT_THAT(missing->message, HasSubstr("cut.json"));
    }
    EXPECT_GT(required, 0);
}

TEST_F(SettingsTest, HostsProbesAndScreenSizesThatWouldMisleadAreRefused) {
    struct Case {
        const char* key;
        json value;
        const char* problem;  // nullptr: accepted
    };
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
        for (size_t dot; (dot = key.find('.')) != std::string::npos; key.erase(0, dot + 1))
            node = &(*node)[key.substr(0, dot)];
        (*node)[key] = c.value;
        auto problem = Settings(document, "/etc/velkor/wrong.json").checkRequired();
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

TEST_F(SettingsTest, TheCommandLineWinsOverTheEnvironment) {
    struct Case {
        std::vector<const char*> argv;
        const char* environment;
        std::optional<fs::path> expected;
    } cases[] = {
        {{"velkor", "--settings", "/a.json"}, "/env.json", fs::path("/a.json")},
        {{"velkor", "--headless", "--settings=/b.json"}, nullptr, fs::path("/b.json")},
        {{"velkor"}, "/env.json", fs::path("/env.json")},
        {{"velkor"}, "", std::nullopt},
        {{"velkor"}, nullptr, std::nullopt},
        {{"velkor", "--settings"}, "/env.json", std::nullopt},
        {{"velkor", "--settings="}, "/env.json", std::nullopt},
    };
    const char* old = std::getenv("VELKOR_SETTINGS");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    for (const auto& c : cases) {
        if (c.environment) setenv("VELKOR_SETTINGS", c.environment, 1);
        else unsetenv("VELKOR_SETTINGS");
        auto located = Settings::locate(static_cast<int>(c.argv.size()), c.argv.data());
        if (c.expected) {
            ASSERT_TRUE(located) << located.error().message;
            EXPECT_EQ(located.value(), *c.expected);
        } else {
            ASSERT_FALSE(located);
            EXPECT_THAT(located.error().message, HasSubstr("--settings"));
        }
    }
    if (saved) setenv("VELKOR_SETTINGS", saved->c_str(), 1);
    else unsetenv("VELKOR_SETTINGS");
}

TEST_F(SettingsTest, InstalledSettingsAreTheCurrentOnes) {
    Settings::install(nullptr);
    EXPECT_EQ(Settings::installed(), nullptr);
    Settings::install(json{{"service", {{"host", "one.example.invalid"}}}});
    EXPECT_EQ(Settings::current()->text(setting::serviceHost), "one.example.invalid");
    auto replacement = std::make_shared<const Settings>(json{{"service", {{"host", "two.example.invalid"}}}}, "t.json");
    Settings::install(replacement);
    EXPECT_EQ(Settings::current(), replacement);
    Settings::install(nullptr);
    EXPECT_EQ(Settings::installed(), nullptr);
}

using SettingsDeathTest = SettingsTest;

TEST_F(SettingsDeathTest, PlainGettersPrintFileAndKeyAndExitWithCodeTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Settings settings(json{{"service", {{"port", "x"}}}}, "/etc/velkor/s.json");
    EXPECT_EXIT(settings.text(setting::serviceHost), ::testing::ExitedWithCode(2),
                "/etc/velkor/s.json.*\"service.host\" is missing");
    EXPECT_EXIT(settings.integer(setting::servicePort), ::testing::ExitedWithCode(2),
                "/etc/velkor/s.json.*\"service.port\" must be a whole number");
}

TEST_F(SettingsDeathTest, StartUpExitsWithCodeTwoOnABadFileAndOnAMissingKey) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::path broken = writeSettings("{");
    std::string brokenPath = broken.string();
    const char* brokenArgs[] = {"velkor", "--settings", brokenPath.c_str()};
    EXPECT_EXIT(Settings::loadOrExit(3, brokenArgs), ::testing::ExitedWithCode(2), "broken JSON");

    json document = sampleDocument();
    eraseKey(document, setting::serviceHost);
    fs::path incomplete = dataRoot / "incomplete.json";
    ASSERT_TRUE(writeFileAtomically(incomplete, document.dump()));
    std::string incompletePath = incomplete.string();
    const char* incompleteArgs[] = {"velkor", "--settings", incompletePath.c_str()};
    EXPECT_EXIT(Settings::loadOrExit(3, incompleteArgs), ::testing::ExitedWithCode(2),
                "incomplete.json.*\"service.host\" is missing");

    document = sampleDocument();
    document["service"]["host"] = "127.0.0.1/evil?x=";
    fs::path wrong = dataRoot / "wrong.json";
    ASSERT_TRUE(writeFileAtomically(wrong, document.dump()));
    std::string wrongPath = wrong.string();
    const char* wrongArgs[] = {"velkor", "--settings", wrongPath.c_str()};
    EXPECT_EXIT(Settings::loadOrExit(3, wrongArgs), ::testing::ExitedWithCode(2),
                "wrong.json.*\"service.host\" must be a bare host");

    const char* sampleArgs[] = {"velkor", "--settings", nullptr};
    std::string samplePath = sampleFile().string();
    sampleArgs[2] = samplePath.c_str();
    auto settings = Settings::loadOrExit(3, sampleArgs);
    EXPECT_EQ(Settings::current(), settings);
}

} // namespace
