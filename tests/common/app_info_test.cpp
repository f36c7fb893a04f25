/*
 * Checks the app and device descriptions. The version, build and app id must match the build-time
 * macros, and the system version and readable model name come from the configured device profile.
 * deviceTypeFor maps model identifiers through a fixed table and returns an identifier it does not
 * know, empty included, unchanged. deviceType applies the same mapping to the current device's
 * model.
 */
#include <gtest/gtest.h>

#include "common/AppInfo.h"
#include "platform/device/Device.h"
#include "support/TestEnvironment.h"

using namespace vk;

namespace {
class AppInfoTest : public vk::test::TestEnvironment {
protected:
    // Device::configure changes the shared device, so the device is reset after every test.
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
    // versionBuild adds the build in parentheses only when it differs from the version: version
    // 1.2 with build 57 gives v1.2(57), while version 1.2 with build 1.2 gives v1.2.
    const std::string expected = AppInfo::build() == AppInfo::appVersion()
                                     ? "v" + AppInfo::appVersion()
                                     : "v" + AppInfo::appVersion() + "(" + AppInfo::build() + ")";
    EXPECT_EQ(AppInfo::versionBuild(), expected);
    EXPECT_EQ(AppInfo::appId(), VELKOR_APP_ID);
}

TEST_F(AppInfoTest, SystemVersionAndModelNameComeFromTheDevice) {
    DeviceProfile profile;
    // The configured profile replaces what the device reports for the rest of the test.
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
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,2", "iPhone 4"},
        {"iPhone3,3", "iPhone 4 (CDMA)"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPhone5,3", "iPhone 5c (GSM+CDMA)"},
        {"iPhone5,4", "iPhone 5c (UK+Europe+Asis+China)"},
        {"iPhone6,1", "iPhone 5s (GSM+CDMA)"},
        {"iPhone6,2", "iPhone 5s (UK+Europe+Asis+China)"},
        {"iPhone7,1", "iPhone 6"},
        {"iPhone7,2", "iPhone 6 Plus"},
        {"iPhone8,1", "iPhone 6s"},
        {"iPhone8,2", "iPhone 6s Plus"},
        {"iPod1,1", "iPod Touch (1 Gen)"},
        {"iPod2,1", "iPod Touch (2 Gen)"},
        {"iPod3,1", "iPod Touch (3 Gen)"},
        {"iPod4,1", "iPod Touch (4 Gen)"},
        {"iPod5,1", "iPod Touch (5 Gen)"},
        {"iPad1,1", "iPad"},
        {"iPad1,2", "iPad 3G"},
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,2", "iPad 2"},
        {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPad2,4", "iPad 2"},
        {"iPad2,5", "iPad Mini (WiFi)"},
        {"iPad2,6", "iPad Mini"},
        {"iPad2,7", "iPad Mini (GSM+CDMA)"},
        {"iPad3,1", "iPad 3 (WiFi)"},
        {"iPad3,2", "iPad 3 (GSM+CDMA)"},
        {"iPad3,3", "iPad 3"},
        {"iPad3,4", "iPad 4 (WiFi)"},
        {"iPad3,5", "iPad 4"},
        {"iPad3,6", "iPad 4 (GSM+CDMA)"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
        {"iPhone9,1", "iPhone9,1"},
        {"iPod6,1", "iPod6,1"},
        {"", ""},
    };
    // Several identifiers share one name, both simulator architectures give the same name, and
    // newer or unknown identifiers pass through as they are.
    for (const auto& c : cases) EXPECT_EQ(AppInfo::deviceTypeFor(c.model), c.name) << c.model;
}
