/*
 * Tests the BaseHelper helpers for number checks, device model names, text measuring and default
 * strings, plus the AnalyticsHelper wiring into the shared AnalyticsClient. The fixture's useModel
 * installs a device profile before the model queries run. TearDown resets the Device and
 * AnalyticsClient singletons so no test sees state left by another. Most tests are tables whose
 * loop streams the input on failure, so the report names the failing row.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/clients/AnalyticsClient.h"
#include "platform/device/Device.h"
#include "platform/render/TextLayout.h"
#include "support/TestEnvironment.h"
#include "text/BaseHelper.h"
#include "wiring/AnalyticsHelper.h"

using namespace vk;

namespace {
class BaseHelperTest : public vk::test::TestEnvironment {
protected:
    // Our singletons are reset before the base TearDown runs, so a configured model or recorded
    // events never carry into the next test.
    void TearDown() override {
        Device::current().reset();
        AnalyticsClient::shared().reset();
        TestEnvironment::TearDown();
    }
    // Builds a default DeviceProfile with only the model set and installs it, replacing whatever
    // profile an earlier row configured.
    void useModel(const std::string& model) {
        DeviceProfile profile;
        profile.model = model;
        Device::configure(profile);
    }
};
} // namespace

TEST_F(BaseHelperTest, PureIntegerTable) {
    const struct {
        const char* text;
        bool pure;
    } cases[] = {
        {"13800138000", true},            // an 11-digit phone number
        {"-5", true},
        {"+5", true},
        {"  123  ", true},                // white space around
        {"\t42\n", true},
        {"\xE3\x80\x80" "7\xC2\xA0", true},  // ideographic and no-break spaces
        {"99999999999999999999999", true},  // beyond 64 bits still counts
        {"0", true},
        {"12a", false},
        {"1.5", false},
        {"", false},
        {"   ", false},
        {"-", false},
        {"- 5", false},
        {"1 2", false},
        {"+-5", false},
        {"a12", false},
        {"\xEF\xBC\x91", false},          // a full-width digit
        {"12\xFF", false},                // broken UTF-8
    };
    // isPureNumandCharacters trims ASCII and Unicode spaces, allows one leading sign and has no
    // length limit. It refuses inner spaces, non-ASCII digits and malformed UTF-8.
    for (const auto& c : cases) EXPECT_EQ(BaseHelper::isPureNumandCharacters(c.text), c.pure) << c.text;
}

TEST_F(BaseHelperTest, ModelNameAndScreenClassTable) {
    const struct {
        const char* model;
        const char* name;
        int inch;
    } cases[] = {
        {"iPhone3,1", "iPhone 4", 1},   {"iPhone3,2", "iPhone 4", 1},   {"iPhone3,3", "iPhone 4", 1},
        {"iPhone4,1", "iPhone 4S", 1},  {"iPhone5,1", "iPhone 5", 2},   {"iPhone5,2", "iPhone 5", 2},
        {"iPhone5,3", "iPhone 5C", 2},  {"iPhone5,4", "iPhone 5C", 2},  {"iPhone6,1", "iPhone 5S", 2},
        {"iPhone6,2", "iPhone 5S", 2},  {"iPhone7,1", "iPhone 6", 3},   {"iPhone7,2", "iPhone 6P", 4},
        {"iPhone8,1", "iPhone 6S", 3},  {"iPhone8,2", "iPhone 6SP", 4}, {"iPhone9,1", "iPhone9,1", 0},
        {"iPad2,1", "iPad2,1", 0},      {"iPod5,1", "iPod5,1", 0},      {"x86_64", "x86_64", 0},
    };
    for (const auto& c : cases) {
        // Each row reconfigures the device, so the rows do not depend on their order. A model
        // missing from the helper's table reports its raw identifier and screen class 0.
        useModel(c.model);
        EXPECT_EQ(BaseHelper::deviceType(), c.name) << c.model;
        EXPECT_EQ(BaseHelper::inch(), c.inch) << c.model;
    }
}

TEST_F(BaseHelperTest, TextSizeIsZeroForBlankTextAndRoundedUpOtherwise) {
    const Font font = Font::system(15);
    // Text that is empty or only white space measures 0 by 0, whatever the width limit.
    EXPECT_EQ(BaseHelper::getSizeWithString("", font, 200, 0), (Size{0, 0}));
    EXPECT_EQ(BaseHelper::getSizeWithString(" \n\t ", font, 200, 0), (Size{0, 0}));

    // The rows treat a width of 0 as no limit: the single-line sizeOfString below matches this
    // width.
    const Size one = BaseHelper::getSizeWithString("话费", font, 0, 0);
    EXPECT_GT(one.width, 0);
    EXPECT_GT(one.height, 0);
    // Equality with its own ceil shows that both dimensions come back as whole numbers, rounded
    // up.
    EXPECT_EQ(one.width, std::ceil(one.width));
    EXPECT_EQ(one.height, std::ceil(one.height));

    // A narrow width wraps onto more lines; the width stays within the limit.
    const std::string words = "one two three four five six seven eight nine ten";
    const Size wide = BaseHelper::getSizeWithString(words, font, 0, 0);
    const Size narrow = BaseHelper::getSizeWithString(words, font, 80, 0);
    EXPECT_LE(narrow.width, 80);
    EXPECT_GT(narrow.height, wide.height);
    // For non-blank text the result equals the layout engine's own measurement at the same limits.
    EXPECT_EQ(narrow, TextLayout::measure(words, font, 80, 0));

    const Size line = BaseHelper::sizeOfString(words, font);
    // A tolerance of 1 allows for the most a round-up can add.
    EXPECT_NEAR(line.width, wide.width, 1.0);
    EXPECT_EQ(BaseHelper::sizeOfString("", font), (Size{0, 0}));
}

TEST_F(BaseHelperTest, MobileNumberAndDefaults) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"13800138000", true}, {"19999999999", true}, {"23800138000", false}, {"1380013800", false},
        {"138001380000", false}, {"1380013800a", false}, {" 13800138000", false}, {"", false},
    };
    // Valid numbers are exactly 11 ASCII digits starting with 1. Unlike isPureNumandCharacters, a
    // leading space makes the number invalid.
    for (const auto& c : cases) EXPECT_EQ(BaseHelper::isValidateMobile(c.text), c.valid) << c.text;

    EXPECT_EQ(BaseHelper::getStringDefault("tip", "backup"), "tip");
    // The fallback is used only when the text is empty.
    EXPECT_EQ(BaseHelper::getStringDefault("", "backup"), "backup");
    // Empty error text becomes a fixed message, and any other text is returned as given.
    EXPECT_EQ(BaseHelper::getErrorDefault(""), "获取数据失败");
    EXPECT_EQ(BaseHelper::getErrorDefault("余额不足"), "余额不足");
}

TEST_F(BaseHelperTest, AnalyticsEventReachesTheClient) {
    // Reset here as well so the expectation below sees only this test's two events. The vector
    // order shows events are kept in call order.
    AnalyticsClient::shared().reset();
    AnalyticsHelper::event("dial_click");
    AnalyticsHelper::event("share_click");
    EXPECT_EQ(AnalyticsClient::shared().events(), (std::vector<std::string>{"dial_click", "share_click"}));
}
