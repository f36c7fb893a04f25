/*
 * Exercises PhotoAlbum, which saves PNG bytes as numbered files in a folder and lists them. Tests
 * build picture bytes with png(), read files back with albumFileContent and list the folder's
 * names with namesIn. They check numbering from the highest existing name and saves racing on six
 * threads. They also check that refusals report a message and leave no file, and that saveAsync
 * delivers its Status while runUntil runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#include "platform/device/PhotoAlbum.h"
#include "support/TestEnvironment.h"

using namespace vk;

namespace {

// The explicit length of 8 takes exactly the signature bytes and the body follows them, so png("")
// is the signature alone.
std::string png(const std::string& body) { return std::string("\x89PNG\r\n\x1a\n", 8) + body; }

std::string albumFileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode; a missing file gives an empty string because the stream
    // fails at once.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // directory_iterator order is unspecified, so the names are sorted to make the comparison
    // stable.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class PhotoAlbumTest : public vk::test::TestEnvironment {};

TEST_F(PhotoAlbumTest, EachSaveIsANewNumberedPictureAndNothingElseStays) {
    PhotoAlbum album(dataRoot / "Photos");
    auto first = album.save(png("first"));
    auto second = album.save(png("second"));
    ASSERT_TRUE(first.ok()) << first.error().message;
    ASSERT_TRUE(second.ok()) << second.error().message;
    // Numbering starts at 0001 in a new folder and is zero-padded to four digits.
    EXPECT_EQ(first.value(), dataRoot / "Photos" / "IMG_0001.png");
    EXPECT_EQ(second.value(), dataRoot / "Photos" / "IMG_0002.png");
    EXPECT_EQ(albumFileContent(first.value()), png("first"));
    EXPECT_EQ(albumFileContent(second.value()), png("second"));
    EXPECT_EQ(album.photos(), (std::vector<std::filesystem::path>{first.value(), second.value()}));
    EXPECT_EQ(namesIn(album.folder()), (std::vector<std::string>{"IMG_0001.png", "IMG_0002.png"}));
}

TEST_F(PhotoAlbumTest, ANewPictureFollowsTheHighestNumberAndNeverReplacesOne) {
    std::filesystem::create_directories(dataRoot / "Photos");
    // IMG_x.png does not fit the numbered pattern, so only IMG_0007 counts and the next save must
    // take 0008 without touching 0007's content.
    std::ofstream(dataRoot / "Photos" / "IMG_0007.png") << "kept";
    std::ofstream(dataRoot / "Photos" / "IMG_x.png") << "not a picture name";
    PhotoAlbum album(dataRoot / "Photos");
    auto saved = album.save(png("new"));
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    EXPECT_EQ(saved.value().filename(), "IMG_0008.png");
    EXPECT_EQ(albumFileContent(dataRoot / "Photos" / "IMG_0007.png"), "kept");
}

TEST_F(PhotoAlbumTest, SavesRacingEachOtherKeepEveryPicture) {
    PhotoAlbum album(dataRoot / "Photos");
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&album, t] {
            for (int i = 0; i < 10; ++i) album.save(png(std::to_string(t) + "/" + std::to_string(i)));
        });
    for (auto& thread : threads) thread.join();
    std::set<std::string> contents;
    for (const auto& photo : album.photos()) contents.insert(albumFileContent(photo));
    EXPECT_EQ(album.photos().size(), 60u);
    EXPECT_EQ(contents.size(), 60u);
}

TEST_F(PhotoAlbumTest, FailuresAreReportedAndLeaveNothingBehind) {
    // A plain file named "file" makes dataRoot/file/Photos impossible to create, which gives the
    // unwritable-folder case.
    std::ofstream(dataRoot / "file") << "a file, not a folder";
    struct Case {
        const char* what;
        std::filesystem::path folder;
        std::string bytes;
    };
    // Bytes without the signature, no bytes at all, and the signature with no body are each
    // refused, as is a folder that cannot be created; every refusal needs a non-empty message.
    for (const Case& c : {Case{"not a PNG", dataRoot / "Photos", "GIF89a..."},
                          Case{"empty", dataRoot / "Photos", ""},
                          Case{"signature only", dataRoot / "Photos", png("")},
                          Case{"unwritable folder", dataRoot / "file" / "Photos", png("x")}}) {
        auto result = PhotoAlbum(c.folder).save(c.bytes);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_FALSE(result.error().message.empty()) << c.what;
    }
    // No refusal may leave a file in Photos, and the plain file must keep its content.
    EXPECT_TRUE(PhotoAlbum(dataRoot / "Photos").photos().empty());
    EXPECT_EQ(albumFileContent(dataRoot / "file"), "a file, not a folder");
}

TEST_F(PhotoAlbumTest, SaveAsyncAnswersOnTheMainQueue) {
    std::optional<Status<>> saved, failed;
    // Each PhotoAlbum is a temporary. The callbacks capture saved and failed by reference, and
    // both stay alive until runUntil returns.
    PhotoAlbum(dataRoot / "Photos").saveAsync(png("async"), [&](Status<> status) { saved = status; });
    PhotoAlbum(dataRoot / "Photos").saveAsync("nope", [&](Status<> status) { failed = status; });
    ASSERT_TRUE(runUntil([&] { return saved && failed; }));
    EXPECT_TRUE(saved->ok());
    ASSERT_FALSE(failed->ok());
    EXPECT_EQ(failed->error().message, "not a PNG picture");
    // Only the valid PNG left a file behind.
    EXPECT_EQ(PhotoAlbum(dataRoot / "Photos").photos().size(), 1u);
}
