// The real app started over damaged files and unusable data folders: it
// either starts and keeps every file it could not read, or stops at once
// with a message naming the folder.

#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/FileIO.h"
#include "support/AddressBookFixture.h"
#include "support/TestEnvironment.h"

#ifndef VELKOR_APP_PATH
#error "VELKOR_APP_PATH must name the app's program"
#endif

namespace vk::test {
namespace {

namespace fs = std::filesystem;

struct AppRun {
    int exitCode = -1;
    // exitCode stays -1 when the pipe cannot be opened or the program does not exit normally.
    std::string output;  // standard output and error
};

// Wraps text in single quotes for the shell; each ' becomes '\'' (close, escaped quote, reopen),
// so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the app headless for a moment, without the session bus (its
// credentials stay in memory, the session's keyring is left alone);
// `launcher` (a command that runs the next) goes before it, `options` after.
AppRun runApp(const fs::path& settings, const std::string& launcher = {}, const std::string& options = {}) {
    // --run-for 2 makes the app end on its own; 2>&1 merges standard error into the pipe; the
    // launcher and options go in unquoted.
    const std::string command = "env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY " + launcher + " " +
                                quoted(VELKOR_APP_PATH) + " --headless --settings " + quoted(settings.string()) +
                                " --run-for 2 " + options + " 2>&1";
    AppRun run;
    FILE* pipe = popen(command.c_str(), "r");
    // If the pipe cannot be opened, the result is an empty output and exit code -1.
    if (!pipe) return run;
    std::array<char, 512> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class DamagedStartTest : public TestEnvironment {
protected:
    // Points the test settings' storage.dataRoot at the given folder; every call rewrites the same
    // settings.json under the test's data root.
    fs::path settingsFor(const fs::path& appData) {
        auto settings = testSettings();
        settings["storage"]["dataRoot"] = appData.string();
        const fs::path file = dataRoot / "settings.json";
        std::ofstream(file) << settings.dump(2);
        return file;
    }
};

std::string deeplyNested() {
    // Valid JSON once closed, but its value nests 100,000 arrays deep.
    std::string text = R"({"version": 1, "values": {"k": {"type": "json", "value": )";
    text += std::string(100000, '[') + std::string(100000, ']');
    return text + "}}}";
}

// A valid SQLite file whose CallHistory table holds one row, with columns of its own choosing.
void writeForeignSchema(const fs::path& file) {
    sqlite3* db = nullptr;
    // A fatal assertion here returns only from this helper.
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE CallHistory (id INTEGER PRIMARY KEY, blob BLOB);"
                               "INSERT INTO CallHistory VALUES (1, x'0102');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(DamagedStartTest, TheAppStartsOverDamagedFilesAndLosesNoneOfThem) {
    struct Case {
        const char* name;
        fs::path file;                       // relative to the data folder
        std::function<void(const fs::path&)> damage;
        fs::path keptAs;                     // where the bytes must be afterwards
    };
    const std::vector<Case> cases = {
        {"user defaults nested 100,000 deep", "Preferences.json",
         [](const fs::path& f) { ASSERT_TRUE(writeFileAtomically(f, deeplyNested())); },
         "Preferences.json.unreadable"},
        {"user defaults with a flag of the wrong kind", "Preferences.json",
         [](const fs::path& f) {
             // The flag is stored as the string "yes" instead of a boolean.
             ASSERT_TRUE(writeFileAtomically(f, R"({"version": 1, "values": {"isAlreadyInstall": "yes"}})"));
         },
         "Preferences.json.unreadable"},
        {"call history of garbage", "Documents/CallHistory.sqlite",
         [](const fs::path& f) { ASSERT_TRUE(writeFileAtomically(f, std::string(4096, '\x7f') + "garbage")); },
         "Documents/CallHistory.sqlite"},
        {"call history of another program", "Documents/CallHistory.sqlite", writeForeignSchema,
         "Documents/CallHistory.sqlite"},
        {"an address book that is no vCard file", "AddressBook.vcf",
         [](const fs::path& f) { ASSERT_TRUE(writeFileAtomically(f, std::string(20000, '\x01'))); },
         "AddressBook.vcf.unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path appData = dataRoot / "app-data";
        // Removing the folder first makes each case start from an empty data folder.
        fs::remove_all(appData);
        fs::create_directories(appData / "Documents");
        c.damage(appData / c.file);
        const auto before = readFile(appData / c.file);
        // Confirms that the damage was written before the app runs.
        ASSERT_TRUE(before);

        const AppRun run = runApp(settingsFor(appData));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // Damaged defaults and address books must be moved aside to .unreadable with their bytes
        // intact; damaged call histories must stay in place, unchanged.
        EXPECT_EQ(readFile(appData / c.keptAs), before) << "the damaged file's bytes are gone";
    }
}

// Every file below the folder whose name holds the text.
std::vector<fs::path> filesNamed(const fs::path& folder, const std::string& text) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator walk(folder, ec), end; !ec && walk != end; walk.increment(ec))
        if (walk->path().filename().string().find(text) != std::string::npos) found.push_back(walk->path());
    return found;
}

TEST_F(DamagedStartTest, AFileSizeLimitFailsTheWritesBeyondItNotTheApp) {
    ASSERT_TRUE(std::system("command -v prlimit >/dev/null 2>&1") == 0) << "prlimit (util-linux) is not installed";
    const fs::path appData = dataRoot / "limited-data";
    const fs::path shots = dataRoot / "limited-shots";
    fs::create_directories(appData / "Documents");
    // An address book larger than the limit: the first run's hotline
    // contact cannot be saved into it.
    std::vector<AddressBookPerson> people;
    // 200 contacts, numbered 13800131000 to 13800131199.
    for (int i = 0; i < 200; ++i)
        people.push_back(bookPerson("联系人", std::to_string(i), {"1380013" + std::to_string(1000 + i)}));
    ASSERT_NO_FATAL_FAILURE(seedAddressBook(appData / "AddressBook.vcf", people));
    const auto book = readFile(appData / "AddressBook.vcf");
    ASSERT_TRUE(book);
    // The book must be larger than the 8192-byte limit that the app runs under.
    ASSERT_GT(book->size(), 8192u);

    // prlimit caps the size of any file the app writes at 8192 bytes; the snapshot folder gives it
    // a second write that the limit can fail.
    const AppRun run = runApp(settingsFor(appData), "prlimit --fsize=8192", "--snapshot " + quoted(shots.string()));
    EXPECT_EQ(run.exitCode, 0) << "the app did not end on its own:\n" << run.output;
    EXPECT_NE(run.output.find("cannot write " + (appData / "AddressBook.vcf").string()), std::string::npos)
        << "the failed save was not reported:\n" << run.output;
    EXPECT_NE(run.output.find("screen capture: cannot write"), std::string::npos)
        << "the failed snapshot was not reported:\n" << run.output;
    // The failed save must leave the old book whole.
    EXPECT_EQ(readFile(appData / "AddressBook.vcf"), book) << "the address book was not kept whole";
    // Names holding .tmp- or .part would be temporary files left from an unfinished write.
    EXPECT_TRUE(filesNamed(appData, ".tmp-").empty()) << "a half-written file was left behind";
    EXPECT_TRUE(filesNamed(shots, ".part").empty()) << "a half-written snapshot was left behind";
}

TEST_F(DamagedStartTest, AStartMakesStoresThatOthersCouldReadTheOwnersOnly) {
    const fs::path appData = dataRoot / "open-data";
    fs::create_directories(appData / "Documents");
    fs::create_directories(appData / "Caches" / "Images");
    ASSERT_TRUE(writeFileAtomically(appData / "Documents" / "CallHistory.sqlite", ""));
    ASSERT_TRUE(writeFileAtomically(appData / "Caches" / "Images" / "a1b2", "picture"));
    struct Case {
        fs::path path;
        unsigned before;
        unsigned after;
    };
    const Case cases[] = {
        {appData, 0755, 0700},
        {appData / "Documents", 0755, 0700},
        {appData / "Documents" / "CallHistory.sqlite", 0644, 0600},
        {appData / "Caches", 0755, 0700},
        {appData / "Caches" / "Images", 0755, 0700},
        {appData / "Caches" / "Images" / "a1b2", 0644, 0600},
    };
    // Sets each path to its open mode before the run.
    for (const auto& c : cases) fs::permissions(c.path, static_cast<fs::perms>(c.before));

    const AppRun run = runApp(settingsFor(appData));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const auto& c : cases) {
        // The mode read back holds only the permission bits, so it compares directly with the
        // octal values.
        const auto mode = static_cast<unsigned>(fs::status(c.path).permissions());
        EXPECT_EQ(mode, c.after) << c.path << " was " << std::oct << c.before << ", is " << mode;
    }
}

TEST_F(DamagedStartTest, AnUnusableDataFolderStopsTheAppWithAMessageNamingIt) {
    struct Case {
        const char* name;
        fs::path root;
        std::function<void(const fs::path&)> prepare;
        const char* problem;
    };
    std::vector<Case> cases = {
        {"a file in the folder's place", dataRoot / "data-file",
         [](const fs::path& f) { ASSERT_TRUE(writeFileAtomically(f, "precious bytes")); }, "is not a folder"},
        {"a folder that cannot be made", "/proc/velkor-data", [](const fs::path&) {}, "cannot be made"},
        {"a folder below a file", dataRoot / "data-file2" / "velkor",
         [](const fs::path& f) { ASSERT_TRUE(writeFileAtomically(f.parent_path(), "more bytes")); },
         "cannot be made"},
    };
    if (geteuid() != 0) {  // the superuser writes in read-only folders anyway
        cases.push_back({"a read-only folder", dataRoot / "read-only",
                         [](const fs::path& f) {
                             fs::create_directories(f);
                             fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec);
                         },
                         "cannot be written"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(c.root);
        // Example: the root data-file2/velkor is no file, so kept is data-file2, the file the case
        // wrote in the way.
        const fs::path kept = fs::is_regular_file(c.root) ? c.root : c.root.parent_path();
        const auto before = readFile(kept);

        const AppRun run = runApp(settingsFor(c.root));
        // An unusable folder ends the app with code 2; the message names the path, the problem and
        // the storage.dataRoot setting.
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.root.string()), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.problem), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("storage.dataRoot"), std::string::npos) << run.output;
        EXPECT_EQ(readFile(kept), before) << "the file in the way was changed";
        std::error_code ignored;
        // Gives the owner full access again so the read-only folder can be cleaned up; the error
        // is ignored where no such path exists.
        fs::permissions(c.root, fs::perms::owner_all, ignored);
    }
}

} // namespace
} // namespace vk::test
