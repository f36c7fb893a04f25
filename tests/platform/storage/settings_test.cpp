/*
 * Tests Settings, which reads one JSON object from a file and answers typed lookups by dotted key.
 * Each try getter returns a value or a SettingsError holding file, key, kind and a message. The
 * message names the file and key but never quotes the value found. The plain getters print that
 * message and exit with code 2. locate takes the path from --settings or else an environment
 * variable. loadOrExit runs locate, load, an optional check and install in that order, exiting
 * with code 2 at the first failure.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/FileIO.h"
#include "platform/storage/Settings.h"
#include "support/TestEnvironment.h"

using namespace vk;
namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class SettingsTest : public vk::test::TestEnvironment {
protected:
    void TearDown() override {
        Settings::install(nullptr);
        TestEnvironment::TearDown();
    }

    // Uses EXPECT rather than ASSERT, since ASSERT may only be used in a function returning void;
    // each call replaces the same file.
    fs::path writeSettings(const std::string& text) {
        fs::path file = dataRoot / "settings.json";
        EXPECT_TRUE(writeFileAtomically(file, text));
        return file;
    }
};

TEST_F(SettingsTest, AMissingFileIsNamedWithHowToGiveOne) {
    // Neither the file nor its folder exists, and the message also points at --settings.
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
    // The first case leaves a string open across a line end, the second lacks a comma before "x",
    // and the empty text fails at once. Parse errors can echo nearby text, so each message is
    // checked for any part of the secret-looking values.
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
    // The largest unsigned 64-bit value, 18446744073709551615, is a whole number to JSON. It is
    // reported as too large, an Invalid kind rather than WrongType.
    fs::path file = writeSettings(R"({
        "service": {"host": 42, "port": "10080", "scheme": "ftp", "big": 18446744073709551615},
        "merchant": {"hotlines": ["1", 2], "defaultCode": "S22"},
        "device": {"screen": {"scale": "2"}, "model": "x"},
        "flags": {"on": "yes", "secret": "pa55word"},
        "storage": {"dataRoot": 5}
    })");
    auto loaded = Settings::load(file);
    // The file loads despite every bad value: types are checked only when a key is looked up.
    ASSERT_TRUE(loaded) << loaded.error().message;
    const Settings& settings = *loaded.value();

    using Lookup = std::function<SettingsError()>;
    // Turns a failed result into its error. On success the test fails and an empty error comes
    // back, so the field checks below fail too.
    auto fails = [](auto result) {
        EXPECT_FALSE(result);
        return result ? SettingsError{} : result.error();
    };
    using Kind = SettingsError::Kind;
    // Missing covers an absent leaf and a whole absent section. WrongType covers a value of
    // another kind, a non-text at index 1 of a list, and a path running through text. Invalid
    // covers a value outside the given choices or range.
    struct Case {
        const char* key;
        Lookup lookup;
        const char* problem;
        Kind kind;
    } cases[] = {
        {"service.missing", [&] { return fails(settings.tryText("service.missing")); }, "is missing", Kind::Missing},
        {"analytics.appKey", [&] { return fails(settings.tryText("analytics.appKey")); }, "is missing", Kind::Missing},
        {"flags.off", [&] { return fails(settings.tryFlag("flags.off")); }, "is missing", Kind::Missing},
        {"service.host", [&] { return fails(settings.tryText("service.host")); }, "must be text, not a whole number",
         Kind::WrongType},
        {"service.port", [&] { return fails(settings.tryInteger("service.port")); }, "must be a whole number, not text",
         Kind::WrongType},
        {"service.big", [&] { return fails(settings.tryInteger("service.big")); }, "too large", Kind::Invalid},
        {"service.scheme", [&] { return fails(settings.tryChoice("service.scheme", {"http", "https"})); },
         "must be one of \"http\", \"https\"", Kind::Invalid},
        {"merchant.hotlines", [&] { return fails(settings.tryTexts("merchant.hotlines")); }, "element 1",
         Kind::WrongType},
        {"merchant.defaultCode", [&] { return fails(settings.tryTexts("merchant.defaultCode")); },
         "must be an array of texts, not text", Kind::WrongType},
        {"device.screen.scale", [&] { return fails(settings.tryNumber("device.screen.scale")); },
         "must be a number, not text", Kind::WrongType},
        {"device.model.name", [&] { return fails(settings.tryText("device.model.name")); },
         "\"device.model\" is text, not an object", Kind::WrongType},
        {"flags.on", [&] { return fails(settings.tryFlag("flags.on")); }, "must be true or false", Kind::WrongType},
        {"flags.on", [&] { return fails(settings.tryOptionalFlag("flags.on")); }, "must be true or false",
         Kind::WrongType},
        {"storage.dataRoot", [&] { return fails(settings.tryOptionalText("storage.dataRoot")); },
         "must be text, not a whole number", Kind::WrongType},
    };
    // The error carries the full key asked for, even where the path breaks earlier at
    // "device.model".
    for (const auto& c : cases) {
        SettingsError error = c.lookup();
        EXPECT_EQ(error.key, c.key);
        EXPECT_EQ(error.kind, c.kind) << c.key;
        EXPECT_EQ(error.file, file);
        EXPECT_THAT(error.message, HasSubstr(file.string())) << c.key;
        EXPECT_THAT(error.message, HasSubstr(std::string("\"") + c.key + "\"")) << c.key;
        EXPECT_THAT(error.message, HasSubstr(c.problem)) << c.key;
    }

    // A value of the wrong kind is described, never quoted.
    for (auto error : {fails(settings.tryInteger("flags.secret")), fails(settings.tryTexts("flags.secret")),
                       fails(settings.tryOptionalFlag("flags.secret"))}) {
        EXPECT_EQ(error.kind, Kind::WrongType);
        EXPECT_THAT(error.message, HasSubstr("\"flags.secret\""));
        EXPECT_THAT(error.message, Not(HasSubstr("pa55word")));
    }
}

TEST_F(SettingsTest, GettersReturnWellTypedValues) {
    // Built straight from parsed JSON with a source name, so no file is read.
    Settings settings(json::parse(R"({
        "service": {"host": "h.example.invalid", "port": 10080, "scheme": "https"},
        "merchant": {"hotlines": ["01000000001", "01000000002"], "empty": []},
        "device": {"screen": {"scale": 2, "width": 320.5}},
        "flags": {"on": true, "off": false, "unset": null},
        "storage": {"dataRoot": null}
    })"), "inline.json");
    EXPECT_EQ(settings.text("service.host"), "h.example.invalid");
    // The bounds 1 and 65535 are checked on top of the type.
    EXPECT_EQ(settings.integer("service.port", 1, 65535), 10080);
    EXPECT_EQ(settings.choice("service.scheme", {"http", "https"}), "https");
    EXPECT_EQ(settings.texts("merchant.hotlines"), (std::vector<std::string>{"01000000001", "01000000002"}));
    EXPECT_TRUE(settings.texts("merchant.empty").empty());
    // A whole number 2 passes as a number and reads as 2.0.
    EXPECT_DOUBLE_EQ(settings.number("device.screen.scale"), 2.0);
    EXPECT_DOUBLE_EQ(settings.number("device.screen.width"), 320.5);
    EXPECT_TRUE(settings.flag("flags.on"));
    // For optional getters, null, an absent key and an absent section all give nothing.
    EXPECT_EQ(settings.optionalText("storage.dataRoot"), std::nullopt);
    EXPECT_EQ(settings.optionalText("storage.absent"), std::nullopt);
    EXPECT_EQ(settings.optionalText("nothing.here.at.all"), std::nullopt);
    EXPECT_EQ(settings.optionalFlag("flags.on"), std::optional<bool>(true));
    // false comes back as a value, kept apart from the null and absent cases below.
    EXPECT_EQ(settings.optionalFlag("flags.off"), std::optional<bool>(false));
    EXPECT_EQ(settings.optionalFlag("flags.unset"), std::nullopt);
    EXPECT_EQ(settings.optionalFlag("flags.absent"), std::nullopt);
}

TEST_F(SettingsTest, IntegerRangesAreChecked) {
    // 70000 lies above the range and 0 below it; 1 sits on the lower bound and is accepted.
    Settings settings(json{{"service", {{"port", 70000}, {"low", 0}, {"ok", 1}}}}, "inline.json");
    auto port = settings.tryInteger("service.port", 1, 65535);
    ASSERT_FALSE(port);
    EXPECT_THAT(port.error().message, HasSubstr("between 1 and 65535"));
    EXPECT_FALSE(settings.tryInteger("service.low", 1, 65535));
    EXPECT_TRUE(settings.tryInteger("service.ok", 1, 65535));
}

TEST_F(SettingsTest, TheCommandLineWinsOverTheEnvironment) {
    // The option wins in both "--settings path" and "--settings=path" forms. With no option the
    // variable is used unless it is empty. An option without a path is an error even when the
    // variable is set.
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
    // The variable is saved as a copy, since a later setenv may overwrite the text getenv
    // returned, and it is restored after the loop.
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
    // A bare JSON document can be installed, and current then answers from it.
    Settings::install(json{{"service", {{"host", "one.example.invalid"}}}});
    EXPECT_EQ(Settings::current()->text("service.host"), "one.example.invalid");
    auto replacement = std::make_shared<const Settings>(json{{"service", {{"host", "two.example.invalid"}}}}, "t.json");
    Settings::install(replacement);
    EXPECT_EQ(Settings::current(), replacement);
    Settings::install(nullptr);
    EXPECT_EQ(Settings::installed(), nullptr);
}

using SettingsDeathTest = SettingsTest;

TEST_F(SettingsDeathTest, PlainGettersPrintFileAndKeyAndExitWithCodeTwo) {
    // The threadsafe style re-runs the test binary for each death test instead of forking the
    // running process, which can hold threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Settings settings(json{{"service", {{"port", "x"}}}}, "/etc/velkor/s.json");
    // A missing key and a wrongly typed one each print the file before the quoted key and exit
    // with code 2.
    EXPECT_EXIT(settings.text("service.host"), ::testing::ExitedWithCode(2),
                "/etc/velkor/s.json.*\"service.host\" is missing");
    EXPECT_EXIT(settings.integer("service.port"), ::testing::ExitedWithCode(2),
                "/etc/velkor/s.json.*\"service.port\" must be a whole number");
}

TEST_F(SettingsDeathTest, StartUpExitsWithCodeTwoOnABadFileAndOnWhatTheCheckRefuses) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::path broken = writeSettings("{");
    std::string brokenPath = broken.string();
    const char* brokenArgs[] = {"velkor", "--settings", brokenPath.c_str()};
    EXPECT_EXIT(Settings::loadOrExit(3, brokenArgs), ::testing::ExitedWithCode(2), "broken JSON");
    const char* noFileArgs[] = {"velkor", "--settings"};
    // --settings with no path fails before any file is read.
    EXPECT_EXIT(Settings::loadOrExit(2, noFileArgs), ::testing::ExitedWithCode(2), "--settings needs the path");

    // Port 0 is valid JSON and loads; only the check below refuses it, with its own range message.
    fs::path file = writeSettings(R"({"server": {"port": 0}})");
    std::string path = file.string();
    const char* args[] = {"velkor", "--settings", path.c_str()};
    auto portCheck = [](const Settings& settings) -> std::optional<SettingsError> {
        auto port = settings.tryInteger("server.port", 1, 65535);
        if (port) return std::nullopt;
        return port.error();
    };
    EXPECT_EXIT(Settings::loadOrExit(3, args, portCheck), ::testing::ExitedWithCode(2),
                "settings.json.*\"server.port\" must lie between 1 and 65535");

    // Without a check, or with one that passes, the file is loaded and installed.
    Settings::install(nullptr);
    auto unchecked = Settings::loadOrExit(3, args);
    EXPECT_EQ(Settings::current(), unchecked);
    EXPECT_EQ(unchecked->source(), file);
    int checked = 0;
    auto passing = Settings::loadOrExit(3, args, [&](const Settings& settings) -> std::optional<SettingsError> {
        ++checked;
        // The check sees the loaded file, and 0 passes because the plain getter applies no range.
        EXPECT_EQ(settings.integer("server.port"), 0);
        return std::nullopt;
    });
    // The check runs exactly once for the load.
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(Settings::current(), passing);
}

} // namespace
