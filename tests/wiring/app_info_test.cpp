/*
 * Checks the static AppInfo queries. The version, build and app id texts must equal the build-time
 * macros. The system version and model name come from the configured Device profile, and model
 * identifiers map to display names through a fixed table.
 */
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "support/TestEnvironment.h"
#include "wiring/AppInfo.h"

using namespace vk;

namespace {
class AppInfoTest : public vk::test::TestEnvironment {
protected:
    // Resets the shared device after each test, so a profile configured in one test does not reach
    // the next.
    void TearDown() override {
        Device::current().reset();
        TestEnvironment::TearDown();
    }
};
} // namespace

TEST_F(AppInfoTest, VersionTexts) {
    EXPECT_EQ(AppInfo::appVersion(), VELKOR_SHORT_VERSION);
    EXPECT_FALSE(AppInfo::appVersion().empty());
    EXPECT_EQ(AppInfo::build(), VELKOR_BUILD_VERSION);
    // versionBuild shows only the version when build and version match; otherwise it appends the
    // build in parentheses, so version 2.1 with build 37 gives v2.1(37).
    const std::string expected = AppInfo::build() == AppInfo::appVersion()
                                     ? "v" + AppInfo::appVersion()
                                     : "v" + AppInfo::appVersion() + "(" + AppInfo::build() + ")";
    EXPECT_EQ(AppInfo::versionBuild(), expected);
    EXPECT_EQ(AppInfo::appId(), VELKOR_APP_ID);
}

TEST_F(AppInfoTest, SystemVersionAndModelNameComeFromTheDevice) {
    DeviceProfile profile;
    profile.model = "iPhone7,2";
    profile.systemVersion = "8.4";
    Device::configure(profile);
    EXPECT_EQ(AppInfo::sysVersion(), "8.4");
    EXPECT_EQ(AppInfo::deviceType(), "iPhone 6 Plus");
}

TEST_F(AppInfoTest, ModelNameTable) {
    const struct {
        const char* model;
        const char* name;
    } cases[] = {
        {"iPhone1,1", "iPhone 2G"},
        {"iPhone3,3", "iPhone 4 (CDMA)"},
        {"iPhone5,4", "iPhone 5c (UK+Europe+Asis+China)"},
        {"iPhone8,2", "iPhone 6s Plus"},
        {"iPod5,1", "iPod Touch (5 Gen)"},
        {"iPad2,4", "iPad 2"},
        {"iPad3,6", "iPad 4 (GSM+CDMA)"},
        {"x86_64", "Simulator"},
        {"iPhone9,1", "iPhone9,1"},
        {"iPod6,1", "iPod6,1"},
        {"", ""},
    };
    // Identifiers missing from the table, the empty one included, come back unchanged; the model
    // is streamed so that a failure names it.
    for (const auto& c : cases) EXPECT_EQ(AppInfo::deviceTypeFor(c.model), c.name) << c.model;
}
