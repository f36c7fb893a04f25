/*
 * Tests KeyedArchive, which keeps named texts in one JSON file carrying a format marker and a
 * values object. writeJsonText and readJsonText work on the text under the key "json". read gives
 * nothing for any file that is not a well-formed archive of this format.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/storage/FileIO.h"
#include "platform/storage/KeyedArchive.h"
#include "support/TestEnvironment.h"

using namespace vk;
namespace fs = std::filesystem;

namespace {

class KeyedArchiveTest : public vk::test::TestEnvironment {
protected:
    // Documents is not made beforehand, so the first write must make it.
    fs::path file() const { return dataRoot / "Documents" / "user.archiver"; }
};

TEST_F(KeyedArchiveTest, AJsonTextRoundTripsAndAWriteReplacesTheFile) {
    const std::string user = R"({"ID":42,"ConsumerNo":"13800000000","SellerName":"商家","Money":1.5})";
    ASSERT_TRUE(KeyedArchive::writeJsonText(file(), user));
    EXPECT_EQ(KeyedArchive::readJsonText(file()), user);

    ASSERT_TRUE(KeyedArchive::writeJsonText(file(), "{}"));
    EXPECT_EQ(KeyedArchive::readJsonText(file()), "{}");
}

TEST_F(KeyedArchiveTest, SeveralKeysKeepTheirTexts) {
    KeyedArchive archive;
    archive.setText("json", "{\"a\":1}");
    // Newline, quotes and backslash all need escaping in JSON and must come back as they were.
    archive.setText("other", "line\nwith \"quotes\" and \\");
    archive.setText("empty", "");
    ASSERT_TRUE(archive.write(file()));

    auto read = KeyedArchive::read(file());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text("json"), "{\"a\":1}");
    EXPECT_EQ(read->text("other"), "line\nwith \"quotes\" and \\");
    EXPECT_EQ(read->text("empty"), "");
    // An absent key gives nothing, unlike the empty text stored under "empty".
    EXPECT_EQ(read->text("absent"), std::nullopt);
}

TEST_F(KeyedArchiveTest, CorruptOrForeignFilesReadAsNothing) {
    // The cases cover no bytes, non-JSON, a cut-off archive, a top-level array, a missing or
    // different format marker, and values that are not an object.
    const std::string cases[] = {
        "",
        "garbage",
        std::string("\x89PNG\r\n\x1a\n\0\0", 10),
        R"({"format": "velkor.keyed-archive", "version": 1, "values": {"json": "{\"ID\":)",
        R"([1, 2, 3])",
        R"({"json": "{}"})",
        R"({"format": "something-else", "values": {"json": "{}"}})",
        R"({"format": "velkor.keyed-archive", "values": ["json"]})",
        "{\"format\": \"velkor.keyed-archive\", \"values\": {\"json\": \"\xff\xfe\"}}",
    };
    for (const auto& bytes : cases) {
        ASSERT_TRUE(writeFileAtomically(file(), bytes));
        EXPECT_EQ(KeyedArchive::read(file()), std::nullopt) << bytes;
        EXPECT_EQ(KeyedArchive::readJsonText(file()), std::nullopt) << bytes;
    }
    EXPECT_EQ(KeyedArchive::readJsonText(dataRoot / "missing.archiver"), std::nullopt);
}

TEST_F(KeyedArchiveTest, AnArchiveWithoutATextUnderJsonGivesNoText) {
    ASSERT_TRUE(writeFileAtomically(
        file(), R"({"format": "velkor.keyed-archive", "version": 1, "values": {"json": 5, "other": "x"}})"));
    auto archive = KeyedArchive::read(file());
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->text("other"), "x");
    // The archive itself reads, but a number under "json" is no text, so the shortcut gives
    // nothing.
    EXPECT_EQ(KeyedArchive::readJsonText(file()), std::nullopt);
}

TEST_F(KeyedArchiveTest, TextThatIsNotUtf8IsRefusedAndTheOldFileStays) {
    ASSERT_TRUE(KeyedArchive::writeJsonText(file(), "{\"kept\":true}"));
    EXPECT_FALSE(KeyedArchive::writeJsonText(file(), "\xc3\x28"));
    EXPECT_EQ(KeyedArchive::readJsonText(file()), "{\"kept\":true}");
}

} // namespace
