/*
 * Tests the file helpers the storage code writes and reads with. writeFileAtomically makes missing
 * parent folders, writes a new owner-only file and puts it in place of the old one. It leaves no
 * temporary file on success or on failure, and reports the reason through an optional error code.
 * readFile returns the exact bytes, or nothing for a missing path or a folder. fileStamp gives an
 * empty text for no file and a new value after any change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/storage/FileIO.h"
#include "support/TestEnvironment.h"

using namespace vk;
namespace fs = std::filesystem;

namespace {

class FileIOTest : public vk::test::TestEnvironment {
protected:
    // Sorted so a comparison does not depend on directory order; any leftover temporary file shows
    // up here.
    std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileIOTest, WritesIntoNewFoldersAndReplacesWithoutLeavingTemporaryFiles) {
    fs::path file = dataRoot / "a" / "b" / "notes.json";
    ASSERT_TRUE(writeFileAtomically(file, "first"));
    ASSERT_TRUE(writeFileAtomically(file, "second, longer than the first"));
    // The last text, 3 bytes, follows one of 29 bytes. A write into the old file without
    // truncating would read back "3rdond, longer than the first".
    ASSERT_TRUE(writeFileAtomically(file, "3rd"));

    EXPECT_EQ(readFile(file), "3rd");
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"notes.json"});
}

TEST_F(FileIOTest, ReplacementIsANewFileSoAReaderOfTheOldOneNeverSeesAHalfWrite) {
    fs::path file = dataRoot / "user.archiver";
    ASSERT_TRUE(writeFileAtomically(file, "old content"));
    // A second name for the old file: writing in place would change it too.
    fs::create_hard_link(file, dataRoot / "old-view");

    ASSERT_TRUE(writeFileAtomically(file, "new"));

    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(readFile(dataRoot / "old-view"), "old content");
}

TEST_F(FileIOTest, NewFilesAreReadableByTheOwnerOnly) {
    fs::path file = dataRoot / "Preferences.json";
    ASSERT_TRUE(writeFileAtomically(file, "{}"));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileIOTest, AFailedRenameKeepsWhatWasThereAndCleansUp) {
    // A non-empty folder where the file should go: the rename must fail.
    fs::path target = dataRoot / "occupied";
    fs::create_directories(target / "inside");

    std::error_code why;
    // Renaming a file onto a non-empty folder fails, and the reason lands in why.
    EXPECT_FALSE(writeFileAtomically(target, "bytes", &why));
    EXPECT_TRUE(why);
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    // Only the folder is left: the temporary file was removed.
    EXPECT_EQ(namesIn(dataRoot), std::vector<std::string>{"occupied"});
}

TEST_F(FileIOTest, AParentThatIsAFileFails) {
    ASSERT_TRUE(writeFileAtomically(dataRoot / "plain", "x"));
    std::error_code why;
    EXPECT_FALSE(writeFileAtomically(dataRoot / "plain" / "child", "y", &why));
    EXPECT_TRUE(why);
    EXPECT_EQ(readFile(dataRoot / "plain"), "x");
}

TEST_F(FileIOTest, ReadsExactlyWhatAFileHoldsAndNothingForWhatIsNotAFile) {
    // The length is given so that the leading NUL does not end the string.
    std::string binary("\0\x01\xff\n\r text", 10);
    ASSERT_TRUE(writeFileAtomically(dataRoot / "binary", binary));
    ASSERT_TRUE(writeFileAtomically(dataRoot / "empty", ""));
    std::string large(300000, 'z');
    // One differing byte deep inside shows a read that loses or repeats part of a long file.
    large[123456] = 'a';
    ASSERT_TRUE(writeFileAtomically(dataRoot / "large", large));
    fs::create_directories(dataRoot / "folder");

    struct Case {
        const char* name;
        std::optional<std::string> expected;
    } cases[] = {
        {"binary", binary}, {"empty", std::string()}, {"large", large},
        {"missing", std::nullopt}, {"folder", std::nullopt},
    };
    // An empty file reads as an empty text, not as nothing; nothing is kept for a missing path or
    // a folder.
    for (const auto& c : cases) EXPECT_EQ(readFile(dataRoot / c.name), c.expected) << c.name;
}

// A reader that keeps what it read while the file stays as it was: every
// kind of change gives another version, and no change gives the same one.
TEST_F(FileIOTest, AFileStampChangesWithEveryChangeOfTheFile) {
    const fs::path file = dataRoot / "records.db";
    EXPECT_EQ(fileStamp(file), "") << "no file";
    ASSERT_TRUE(writeFileAtomically(file, "0123456789"));
    const std::string first = fileStamp(file);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(fileStamp(file), first) << "nothing changed";

    struct Case {
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"replaced by a file of the same size", [&] { ASSERT_TRUE(writeFileAtomically(file, "9876543210")); }},
        {"written in place, longer", [&] { std::ofstream(file, std::ios::app) << "+"; }},
        {"touched", [&] { fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1)); }},
    };
    // Each change is compared with the stamp just before it. The same-size replacement rules out a
    // stamp of size alone, and the one-second touch of unchanged bytes shows the modification time
    // is part of it.
    std::string before = first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        const std::string now = fileStamp(file);
        EXPECT_FALSE(now.empty());
        EXPECT_NE(now, before);
        before = now;
    }
    fs::remove(file);
    EXPECT_EQ(fileStamp(file), "") << "removed";
}

} // namespace
