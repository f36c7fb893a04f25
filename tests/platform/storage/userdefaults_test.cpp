/*
 * Tests a typed key-value preference store kept in a JSON file. Values are written through one
 * instance and read back through another on the same file, so each check proves the value reached
 * disk and not just memory. The tests also pin down that reads never convert one kind into
 * another, except an integer read as a double. A file or entry that cannot be read is moved aside
 * under a numbered ".unreadable" name while the readable values are written back, and a failed
 * write is kept in memory until synchronize() succeeds. Each test gets a fresh data root, and the
 * shared standard instance is reset around it so none carries over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/UserDefaults.h"
#include "support/TestEnvironment.h"

using namespace vk;
namespace fs = std::filesystem;
using Bytes = UserDefaults::Bytes;

namespace {

// Fixture that points AppPaths at this test's data root and remembers the preferences file every
// test opens.
class UserDefaultsTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // AppPaths is installed before the file path is asked for, because preferencesFile() is
        // taken from the current paths.
        AppPaths::install(dataRoot);
        UserDefaults::resetStandard();
        file = AppPaths::current().preferencesFile();
    }
    void TearDown() override {
        // The standard instance is reset before the paths, so no instance built on this test's
        // root lingers into the next test.
        UserDefaults::resetStandard();
        AppPaths::reset();
        TestEnvironment::TearDown();
    }

    fs::path file;
};

TEST_F(UserDefaultsTest, EveryKindSurvivesAReloadFromDisk) {
    const Bytes utf8Password{'p', 0xc3, 0xa4, 's', 's'};
    // Zero bytes and 0xff are not valid UTF-8, so data cannot be stored as plain text; the file
    // holds it encoded.
    const Bytes binary{0x00, 0xff, 0x10, 0x00, 0x80};
    const nlohmann::json object{{"a", 1}, {"b", {true, nullptr, "x"}}};
    {
        // The writer lives only in this block, so the reader below is a separate instance that can
        // see only what reached the file.
        UserDefaults defaults(file);
        defaults.setText("userName", "13800000000");
        defaults.setBool("isAlreadyInstall", true);
        // The int64 extremes would change if they passed through a double, so they show that
        // integers are stored exactly.
        defaults.setInteger("min", std::numeric_limits<std::int64_t>::min());
        defaults.setInteger("max", std::numeric_limits<std::int64_t>::max());
        defaults.setDouble("ratio", 0.1);
        // JSON has no number for infinity, so it must come back from some other encoding; the
        // hand-written file further down stores it as the text "inf".
        defaults.setDouble("infinite", -std::numeric_limits<double>::infinity());
        defaults.setText("chinese", "请等待接听");
        // An empty text must read back as an empty string, not as a missing key.
        defaults.setText("empty", "");
        defaults.setData("enablePassWord", utf8Password);
        defaults.setData("binary", binary);
        defaults.setJson("object", object);
    }
    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.textValue("userName"), "13800000000");
    EXPECT_EQ(reloaded.boolValue("isAlreadyInstall"), true);
    EXPECT_EQ(reloaded.integerValue("min"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(reloaded.integerValue("max"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(reloaded.doubleValue("ratio"), 0.1);
    EXPECT_EQ(reloaded.doubleValue("infinite"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(reloaded.textValue("chinese"), "请等待接听");
    EXPECT_EQ(reloaded.textValue("empty"), "");
    EXPECT_EQ(reloaded.dataValue("enablePassWord"), utf8Password);
    EXPECT_EQ(reloaded.dataValue("binary"), binary);
    EXPECT_EQ(reloaded.jsonValue("object"), object);
}

TEST_F(UserDefaultsTest, DataOfEveryLengthRoundTrips) {
    // Lengths 0..7 cover every Base64 padding case.
    for (size_t length = 0; length < 8; ++length) {
        Bytes bytes;
        // Bytes from 0xf0 upwards are outside ASCII, so a text round trip would not reproduce
        // them.
        for (size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(0xf0 + i));
        // One temporary instance writes and a second one reads, so every length is checked against
        // the file.
        UserDefaults(file).setData("blob", bytes);
        EXPECT_EQ(UserDefaults(file).dataValue("blob"), bytes) << length;
    }
}

TEST_F(UserDefaultsTest, NotANumberSurvivesAReload) {
    UserDefaults(file).setDouble("nan", std::numeric_limits<double>::quiet_NaN());
    // NaN never compares equal to itself, so the value is checked with isnan instead of EXPECT_EQ.
    auto value = UserDefaults(file).doubleValue("nan");
    ASSERT_TRUE(value);
    EXPECT_TRUE(std::isnan(*value));
}

TEST_F(UserDefaultsTest, AValueKeepsItsKind) {
    UserDefaults defaults(file);
    defaults.setText("text", "abc");
    defaults.setData("data", Bytes{'a', 'b', 'c'});
    defaults.setInteger("whole", 3);
    defaults.setBool("flag", false);

    EXPECT_EQ(defaults.dataValue("text"), std::nullopt);
    EXPECT_EQ(defaults.textValue("data"), std::nullopt);
    EXPECT_EQ(defaults.textValue("whole"), std::nullopt);
    EXPECT_EQ(defaults.integerValue("flag"), std::nullopt);
    EXPECT_EQ(defaults.boolValue("whole"), std::nullopt);
    // Widening an integer to a double is the one conversion a read makes; 3 comes back as 3.0.
    EXPECT_EQ(defaults.doubleValue("whole"), 3.0);
    EXPECT_EQ(defaults.boolValue("absent"), std::nullopt);

    // Text and data are both strings in JSON, so a fresh instance can tell them apart only if the
    // file records the kind.
    auto data = UserDefaults(file).value("data");
    ASSERT_TRUE(data);
    EXPECT_TRUE(std::holds_alternative<Bytes>(*data));
    auto text = UserDefaults(file).value("text");
    ASSERT_TRUE(text);
    EXPECT_TRUE(std::holds_alternative<std::string>(*text));

    // Replacing a value replaces its kind too.
    defaults.set("text", UserDefaults::Value(std::in_place_type<std::int64_t>, 7));
    EXPECT_EQ(UserDefaults(file).integerValue("text"), 7);
    EXPECT_EQ(UserDefaults(file).textValue("text"), std::nullopt);
}

TEST_F(UserDefaultsTest, RemovedKeysStayRemoved) {
    UserDefaults defaults(file);
    defaults.setText("enablePassWord", "old");
    defaults.setText("userName", "13800000000");
    defaults.remove("enablePassWord");
    // Removing a key that was never set must do nothing and must not disturb the other keys.
    defaults.remove("never-set");
    EXPECT_FALSE(defaults.contains("enablePassWord"));

    UserDefaults reloaded(file);
    EXPECT_FALSE(reloaded.contains("enablePassWord"));
    EXPECT_EQ(reloaded.textValue("userName"), "13800000000");
}

// Every case puts one malformed entry under "isAlreadyInstall" among good entries, and the test
// expects only that entry to be lost.
TEST_F(UserDefaultsTest, AFileWithAValueOfTheWrongKindIsKeptAsideAndTheOtherValuesStay) {
    struct Case {
        const char* name;
        std::string entry;  // the bad entry, as the file holds it
    };
    const Case cases[] = {
        {"a bare text for a flag", R"("yes")"},
        {"a bare number", "5"},
        {"null", "null"},
        {"a list", "[true]"},
        {"a text where a flag belongs", R"({"type": "bool", "value": "yes"})"},
        {"a number where a flag belongs", R"({"type": "bool", "value": 1})"},
        {"a text where a whole number belongs", R"({"type": "integer", "value": "seven"})"},
        {"a fraction where a whole number belongs", R"({"type": "integer", "value": 1.5})"},
        {"a word where a number belongs", R"({"type": "double", "value": "many"})"},
        {"a number where a text belongs", R"({"type": "text", "value": 5})"},
        {"data that is not Base64", R"({"type": "data", "value": "%%%"})"},
        {"no value", R"({"type": "bool"})"},
        {"no kind", R"({"value": true})"},
        {"a kind that is no text", R"({"type": 1, "value": true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file and every earlier aside copy are cleared, so each case's copy lands under the
        // plain ".unreadable" name and is not numbered after the previous case's. The rfind(…, 0)
        // == 0 test is a prefix match.
        fs::remove(file);
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind("Preferences.json", 0) == 0) fs::remove(entry.path());
        // "future" has a kind this code does not read, and it is expected back in the file
        // unchanged; "blob" holds Base64 for the bytes 0 and 1.
        const std::string original = R"({"version": 1, "values": {
            "userName": {"type": "text", "value": "13800138000"},
            "count": {"type": "integer", "value": 3},
            "ratio": {"type": "double", "value": "inf"},
            "seen": {"type": "bool", "value": false},
            "blob": {"type": "data", "value": "AAE="},
            "future": {"type": "colour", "value": "#28a0ec"},
            "isAlreadyInstall": )" + c.entry + "}}";
        ASSERT_TRUE(writeFileAtomically(file, original));
        {
            UserDefaults defaults(file);
            EXPECT_FALSE(defaults.contains("isAlreadyInstall"));
            EXPECT_EQ(defaults.textValue("userName"), "13800138000");
            EXPECT_EQ(defaults.integerValue("count"), 3);
            EXPECT_EQ(defaults.doubleValue("ratio"), std::numeric_limits<double>::infinity());
            EXPECT_EQ(defaults.boolValue("seen"), false);
            EXPECT_EQ(defaults.dataValue("blob"), (Bytes{0, 1}));
            // The aside copy must equal the original text exactly, not a re-serialised version of
            // it.
            EXPECT_EQ(readFile(fs::path(file.string() + ".unreadable")), original) << "kept byte for byte";
            defaults.setBool("isAlreadyInstall", true);
        }
        // The values that did read, and entries of a kind this version does
        // not read, are in the file again.
        UserDefaults again(file);
        EXPECT_EQ(again.boolValue("isAlreadyInstall"), true);
        EXPECT_EQ(again.textValue("userName"), "13800138000");
        EXPECT_EQ(again.integerValue("count"), 3);
        EXPECT_EQ(nlohmann::json::parse(*readFile(file))["values"]["future"]["value"], "#28a0ec");
        // No second aside copy appears, which shows the file written back after the bad entry was
        // dropped parses whole.
        EXPECT_FALSE(fs::exists(fs::path(file.string() + ".unreadable.1"))) << "the rewritten file reads whole";
    }

    // The good values are written back at once, before any change.
    fs::remove(fs::path(file.string() + ".unreadable"));
    // The old aside copy was removed just above, so this file's aside copy takes the ".unreadable"
    // name again. Only an instance is opened, with no set, before the file is read again.
    ASSERT_TRUE(writeFileAtomically(file, R"({"version": 1, "values": {
        "userName": {"type": "text", "value": "13900139000"}, "isAlreadyInstall": "yes"}})"));
    { UserDefaults reading(file); }
    EXPECT_EQ(UserDefaults(file).textValue("userName"), "13900139000");
    EXPECT_TRUE(fs::exists(fs::path(file.string() + ".unreadable")));
}

TEST_F(UserDefaultsTest, UnreadableFilesAreKeptAsideOneByOne) {
    // A value nested 100,000 deep (200 KB) must not overflow the stack on
    // reading or writing back.
    std::string deep = "{\"version\": 1, \"values\": {\"k\": {\"type\": \"json\", \"value\": ";
    // 100,000 nested arrays make well-formed JSON, yet the test expects it to be moved aside and
    // read as empty, like the broken files.
    for (int i = 0; i < 100000; ++i) deep += "[";
    for (int i = 0; i < 100000; ++i) deep += "]";
    deep += "}}}";
    // Broken in turn: not JSON, a top-level array, "values" that is not an object and has no
    // version, an empty file, and the deep file.
    const std::vector<std::string> brokenFiles = {"{not json", "[]", "{\"values\": 3}", "", deep};
    // Each unreadable file is kept under its own name; none overwrites an
    // earlier one.
    const std::vector<std::string> asideNames = {".unreadable", ".unreadable.1", ".unreadable.2", ".unreadable.3",
                                                 ".unreadable.4"};
    for (size_t i = 0; i < brokenFiles.size(); ++i) {
        const std::string& broken = brokenFiles[i];
        SCOPED_TRACE(broken.substr(0, 40));
        ASSERT_TRUE(writeFileAtomically(file, broken));
        UserDefaults defaults(file);
        // "after" was written in the previous round, but that file was overwritten with the broken
        // one, so it must be absent.
        EXPECT_FALSE(defaults.contains("after")) << "nothing of the file before";
        EXPECT_FALSE(defaults.contains("k"));
        EXPECT_FALSE(fs::exists(file)) << "moved aside, not left to fail again";
        // Every earlier aside copy keeps its own content, so a new aside name is taken each time
        // and none is overwritten.
        for (size_t j = 0; j <= i; ++j)
            EXPECT_EQ(readFile(fs::path(file.string() + asideNames[j])), brokenFiles[j]) << asideNames[j];
        // Writing creates a new file in place of the one that was moved aside.
        defaults.setText("after", "works");
        EXPECT_EQ(UserDefaults(file).textValue("after"), "works");
    }
}

// Four threads share one instance. Each sets its own keys and the shared "shared" key, and removes
// the key it set one step earlier.
TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    UserDefaults defaults(file);
    constexpr int threads = 4;
    constexpr int perThread = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                std::string key = "k" + std::to_string(t) + "-" + std::to_string(i);
                defaults.setInteger(key, t * 1000 + i);
                defaults.setData("shared", Bytes{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i)});
                EXPECT_EQ(defaults.integerValue(key), t * 1000 + i);
                // When i is 0 this removes index -1, which was never set; the removals that count
                // hit indices 4, 9, 14 and 19.
                if (i % 5 == 0) defaults.remove("k" + std::to_string(t) + "-" + std::to_string(i - 1));
            }
        });
    }
    for (auto& worker : workers) worker.join();

    UserDefaults reloaded(file);
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            std::string key = "k" + std::to_string(t) + "-" + std::to_string(i);
            // A key is gone when i+1 is a multiple of 5 and a later step ran; i = 24 is the
            // thread's last step, so its key stays.
            bool removed = (i + 1) % 5 == 0 && i + 1 < perThread;
            if (removed) { EXPECT_FALSE(reloaded.contains(key)) << key; }
            else EXPECT_EQ(reloaded.integerValue(key), t * 1000 + i) << key;
        }
    }
    // Which thread wrote "shared" last is unknown, so the file is only checked for a two-byte
    // value equal to the one in memory.
    EXPECT_EQ(reloaded.dataValue("shared").value_or(Bytes{}).size(), 2u);
    EXPECT_EQ(reloaded.dataValue("shared"), defaults.dataValue("shared"));
}

TEST_F(UserDefaultsTest, AFailedWriteIsRetriedBySynchronize) {
    UserDefaults defaults(file);
    defaults.setText("before", "1");
    ASSERT_TRUE(defaults.synchronize());

    // Something occupies the file's place: writes fail, memory keeps the value.
    fs::remove(file);
    // A directory standing at the file's path makes every write fail.
    fs::create_directories(file / "blocker");
    defaults.setText("userName", "13800000000");
    EXPECT_EQ(defaults.textValue("userName"), "13800000000");
    // synchronize() reports the failed write as false.
    EXPECT_FALSE(defaults.synchronize());

    fs::remove_all(file);
    EXPECT_TRUE(defaults.synchronize());
    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.textValue("userName"), "13800000000");
    // "before" survives too, so the retry writes the whole in-memory set, not just the change that
    // failed.
    EXPECT_EQ(reloaded.textValue("before"), "1");
}

TEST_F(UserDefaultsTest, StandardFollowsTheInstalledPaths) {
    auto standard = UserDefaults::standard();
    EXPECT_EQ(standard->file(), dataRoot / "Preferences.json");
    // While the paths stay the same, standard() hands back the same shared instance.
    EXPECT_EQ(UserDefaults::standard(), standard);
    standard->setText("userName", "first");

    // Installing another root gives an instance on that root's file, which holds none of the first
    // root's values.
    AppPaths::install(dataRoot / "other");
    auto other = UserDefaults::standard();
    EXPECT_EQ(other->file(), dataRoot / "other" / "Preferences.json");
    EXPECT_EQ(other->textValue("userName"), std::nullopt);

    AppPaths::install(dataRoot);
    EXPECT_EQ(UserDefaults::standard()->textValue("userName"), "first");

    // A reset reads the file again.
    UserDefaults(file).setText("userName", "changed on disk");
    // The standard instance keeps what it has in memory and does not see the change made to the
    // file behind it.
    EXPECT_EQ(UserDefaults::standard()->textValue("userName"), "first");
    UserDefaults::resetStandard();
    EXPECT_EQ(UserDefaults::standard()->textValue("userName"), "changed on disk");
}

} // namespace
