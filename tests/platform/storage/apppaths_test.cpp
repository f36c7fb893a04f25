#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/storage/AppPaths.h"
#include "platform/storage/Settings.h"
#include "support/TestEnvironment.h"

using namespace vk;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class AppPathsTest : public vk::test::TestEnvironment {
protected:
    void TearDown() override {
        AppPaths::reset();
        Settings::install(nullptr);
        TestEnvironment::TearDown();
    }
};

TEST_F(AppPathsTest, FoldersAreMadeWhenAskedForAndFilesSitAtTheRoot) {
    AppPaths::install(dataRoot / "root");
    AppPaths paths = AppPaths::current();
    EXPECT_EQ(paths.root(), dataRoot / "root");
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

TEST_F(AppPathsTest, WithoutAnInstalledRootTheSettingChoosesIt) {
    ScopedEnv home("HOME", "/home/tester");
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    struct Case {
        nlohmann::json dataRoot;
        fs::path expected;
    } cases[] = {
        {"/var/lib/velkor", "/var/lib/velkor"},
        {"~/phone", "/home/tester/phone"},
        {"data/../phone-data", "/etc/velkor/phone-data"},
        {nullptr, "/srv/data/velkor"},
        {"", "/srv/data/velkor"},
    };
    for (const auto& c : cases) {
        Settings::install(nlohmann::json{{"storage", {{"dataRoot", c.dataRoot}}}}, "/etc/velkor/settings.json");
        AppPaths::reset();
        EXPECT_EQ(AppPaths::current().root(), c.expected) << c.dataRoot;
    }

    Settings::install(nlohmann::json::object(), "/etc/velkor/settings.json");
    AppPaths::reset();
    EXPECT_EQ(AppPaths::current().root(), "/srv/data/velkor");
}

TEST_F(AppPathsTest, AnInstalledRootWinsOverTheSettingUntilReset) {
    Settings::install(nlohmann::json{{"storage", {{"dataRoot", "/var/lib/velkor"}}}});
    AppPaths::install(dataRoot);
    EXPECT_EQ(AppPaths::current().root(), dataRoot);
    AppPaths::reset();
    EXPECT_EQ(AppPaths::current().root(), "/var/lib/velkor");
}

} // namespace
