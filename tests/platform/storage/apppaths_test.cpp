/*
 * Tests how AppPaths picks its data root and lays out folders and files beneath it. The root comes
 * from an installed path first, then a configured one, then a default built from XDG_DATA_HOME or
 * HOME; current() hands out the chosen paths. Folders are made only when their accessor is called,
 * and new folders and files are owner-only. keepPrivate narrows the modes of an existing tree but
 * leaves foreign entries and link targets alone. The fixture clears both the installed and the
 * configured root after each test, so the next test starts from the default.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

using namespace vk;
namespace fs = std::filesystem;

namespace {

using vk::test::ScopedEnv;

// The permission bits of a path, its link itself not followed.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    // A path lstat cannot see gives 010000, one past every mode the mask can produce, so a missing
    // entry never matches an expected mode.
    if (::lstat(path.c_str(), &info) != 0) return 07777 + 1;
    return info.st_mode & 07777;
}

// The usual process mask for the life of the object: files are made 0644
// and folders 0755 unless the code asks for less.
class ScopedUmask {
public:
    // With mask 022 a plain create gives 0755 folders and 0644 files. An expected 0700 or 0600 can
    // therefore only come from the code narrowing the mode itself.
    ScopedUmask() : old_(::umask(022)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

class AppPathsTest : public vk::test::TestEnvironment {
protected:
    // Drops the installed root and clears the configured one, so no test inherits another's
    // choice.
    void TearDown() override {
        AppPaths::reset();
        AppPaths::configure(std::nullopt);
        TestEnvironment::TearDown();
    }
};

TEST_F(AppPathsTest, FoldersAreMadeWhenAskedForAndFilesSitAtTheRoot) {
    AppPaths::install(dataRoot / "root");
    AppPaths paths = AppPaths::current();
    EXPECT_EQ(paths.root(), dataRoot / "root");
    // Checked before any folder accessor runs: install alone makes no folder.
    EXPECT_FALSE(fs::exists(dataRoot / "root" / "Documents"));

    EXPECT_EQ(paths.documents(), dataRoot / "root" / "Documents");
    EXPECT_EQ(paths.caches(), dataRoot / "root" / "Caches");
    EXPECT_EQ(paths.photos(), dataRoot / "root" / "Photos");
    for (const char* folder : {"Documents", "Caches", "Photos"})
        EXPECT_TRUE(fs::is_directory(dataRoot / "root" / folder)) << folder;

    EXPECT_EQ(paths.preferencesFile(), dataRoot / "root" / "Preferences.json");
    EXPECT_EQ(paths.addressBookFile(), dataRoot / "root" / "AddressBook.vcf");
    EXPECT_FALSE(fs::exists(paths.preferencesFile()));
}

TEST_F(AppPathsTest, NewFoldersAndStoresAreTheOwnersOnly) {
    ScopedUmask usual;
    AppPaths::install(dataRoot / "fresh" / "root");
    AppPaths paths = AppPaths::current();
    // Neither the root nor its parent exists yet, and the cases below expect the parent made along
    // the way to be owner-only too.
    ASSERT_TRUE(paths.checkWritable().ok());
    paths.documents();
    paths.caches();
    paths.photos();
    ASSERT_TRUE(writeFileAtomically(paths.preferencesFile(), "{}"));
    ASSERT_TRUE(writeFileAtomically(paths.caches() / "Images" / "a1b2", "picture"));
    struct Case {
        fs::path path;
        unsigned mode;
    };
    const Case cases[] = {
        {dataRoot / "fresh", 0700},
        {paths.root(), 0700},
        {paths.root() / "Documents", 0700},
        {paths.root() / "Caches", 0700},
        {paths.root() / "Caches" / "Images", 0700},
        {paths.root() / "Photos", 0700},
        {paths.root() / "Preferences.json", 0600},
        {paths.root() / "Caches" / "Images" / "a1b2", 0600},
    };
    for (const auto& c : cases) EXPECT_EQ(modeOf(c.path), c.mode) << std::oct << c.path;
}

TEST_F(AppPathsTest, StoresThatOthersCouldReadAreMadeTheOwnersOnlyAtStart) {
    ScopedUmask usual;
    const fs::path root = dataRoot / "earlier";
    const fs::path outside = dataRoot / "outside";
    for (const fs::path& folder : {root / "Documents", root / "Caches" / "Images", root / "Photos", root / "Other",
                                   outside})
        fs::create_directories(folder);
    struct Case {
        fs::path path;
        unsigned before;
        unsigned after;
    };
    // Group and other bits go and the owner's stay, so kept.sh becomes 0700 and private keeps
    // 0600. Only the root, its three folders with their contents and the named files at the root
    // are narrowed.
    const Case cases[] = {
        {root, 0755, 0700},
        {root / "Documents", 0755, 0700},
        {root / "Documents" / "CallHistory.sqlite", 0644, 0600},
        {root / "Documents" / "CallHistory.sqlite-journal", 0644, 0600},
        {root / "Documents" / "user.archiver", 0644, 0600},
        {root / "Caches", 0755, 0700},
        {root / "Caches" / "Images", 0775, 0700},
        {root / "Caches" / "Images" / "a1b2", 0666, 0600},
        {root / "Photos", 0755, 0700},
        {root / "Photos" / "qr.png", 0604, 0600},
        {root / "Preferences.json", 0644, 0600},
        {root / "Preferences.json.unreadable", 0644, 0600},
        {root / "AddressBook.vcf", 0640, 0600},
        {root / "Documents" / "kept.sh", 0755, 0700},
        {root / "Documents" / "private", 0600, 0600},
        // Not the app's: left as they are.
        {root / "Other", 0755, 0755},
        {root / "notes.txt", 0644, 0644},
        {outside / "target.txt", 0644, 0644},
    };
    for (const auto& c : cases) {
        // Missing files are written first; then permissions replaces every bit, so 0604 ends as
        // exactly 0604.
        if (!fs::exists(c.path)) { ASSERT_TRUE(writeFileAtomically(c.path, "bytes")); }
        fs::permissions(c.path, static_cast<fs::perms>(c.before));
    }
    // A link inside leads outside: neither it nor what it names changes.
    fs::create_symlink(outside / "target.txt", root / "Documents" / "link");
    // A walk that followed this link would reach outside and its file.
    fs::create_directory_symlink(outside, root / "Caches" / "elsewhere");

    AppPaths::install(root);
    EXPECT_TRUE(AppPaths::current().keepPrivate().ok());
    // std::oct prints the before mode as 755 rather than its decimal 493.
    for (const auto& c : cases) EXPECT_EQ(modeOf(c.path), c.after) << std::oct << c.path << " was " << c.before;
    EXPECT_EQ(readFile(root / "Documents" / "CallHistory.sqlite"), "bytes") << "only the mode changes";
    EXPECT_EQ(modeOf(outside), 0755u);
}

// Only a non-empty absolute XDG_DATA_HOME is used. Unset, empty or relative falls back to HOME
// plus .local/share, and the app's folder name is appended either way.
TEST_F(AppPathsTest, DefaultRootFollowsXdgDataHomeWhenItIsAbsolute) {
    ScopedEnv home("HOME", "/home/tester");
    struct Case {
        std::optional<std::string> xdg;
        fs::path expected;
    } cases[] = {
        {"/srv/data", "/srv/data/velkor"},
        {std::nullopt, "/home/tester/.local/share/velkor"},
        {"", "/home/tester/.local/share/velkor"},
        {"relative/data", "/home/tester/.local/share/velkor"},
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(AppPaths::defaultRoot(), c.expected) << c.xdg.value_or("(unset)");
    }
}

// For absolute text the ".." and "." parts are folded. "~" alone or before a slash is HOME.
// Anything else, "~other" included, is joined to the given folder and folded the same way, so
// "data/../phone-data" ends in phone-data.
TEST_F(AppPathsTest, AWrittenRootStartsAtHomeOrAtTheFolderOfItsFile) {
    ScopedEnv home("HOME", "/home/tester");
    const struct {
        const char* text;
        fs::path expected;
    } cases[] = {
        {"/var/lib/velkor", "/var/lib/velkor"},
        {"/var/lib/../velkor/./data", "/var/velkor/data"},
        {"~", "/home/tester"},
        {"~/phone", "/home/tester/phone"},
        {"data/../phone-data", "/etc/velkor/phone-data"},
        {"phone", "/etc/velkor/phone"},
        {"~other/phone", "/etc/velkor/~other/phone"},
    };
    for (const auto& c : cases) EXPECT_EQ(AppPaths::resolve(c.text, "/etc/velkor"), c.expected) << c.text;
}

// With no installed root the configured one is used; with none configured, the default from
// XDG_DATA_HOME is used.
TEST_F(AppPathsTest, WithoutAnInstalledRootTheConfiguredOneChoosesIt) {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    AppPaths::configure(fs::path("/var/lib/velkor"));
    AppPaths::reset();
    EXPECT_EQ(AppPaths::current().root(), "/var/lib/velkor");
    AppPaths::configure(std::nullopt);
    AppPaths::reset();
    EXPECT_EQ(AppPaths::current().root(), "/srv/data/velkor");
}

TEST_F(AppPathsTest, AnInstalledRootWinsOverTheConfiguredOneUntilReset) {
    AppPaths::configure(fs::path("/var/lib/velkor"));
    AppPaths::install(dataRoot);
    EXPECT_EQ(AppPaths::current().root(), dataRoot);
    // reset drops only the installed root; the configured one, still set, is chosen again.
    AppPaths::reset();
    EXPECT_EQ(AppPaths::current().root(), "/var/lib/velkor");
}

} // namespace
