/*
 * Tests the shared Device's proximity and brightness notifications, its profile configuration, and
 * the general Pasteboard. The fixture resets both shared objects before and after each test, so
 * state from one test does not leak into the next. In SetUp it also registers an observer that
 * appends each proximity notification's "near" flag to reports, and TearDown releases that
 * observer first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/device/Device.h"
#include "platform/device/Pasteboard.h"
#include "support/TestEnvironment.h"

using namespace vk;

class DeviceTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // The reset comes before the observer is added, so whatever the reset posts is never
        // recorded in reports.
        Device::current().reset();
        Pasteboard::general().clear();
        token = NotificationCenter::defaultCenter().addObserver(
            proximityStateDidChangeNotification, nullptr,
            [this](const Notification& n) { reports.push_back(n.userInfo->at("near").get<bool>()); });
    }
    void TearDown() override {
        // Dropping the token first detaches the observer, whose callback captures this, before the
        // shared objects are reset.
        token.reset();
        Device::current().reset();
        Pasteboard::general().clear();
        TestEnvironment::TearDown();
    }

    Device& device = Device::current();
    std::vector<bool> reports;
    NotificationCenter::Token token;
};

TEST_F(DeviceTest, ProximityIsReportedOnlyWhileMonitoringIsOn) {
    device.simulateProximity(true);
    // Monitoring starts off, so the sensor reading is ignored: the state stays far and nothing is
    // posted.
    EXPECT_FALSE(device.proximityState());
    EXPECT_TRUE(reports.empty());

    device.setProximityMonitoringEnabled(true);
    device.simulateProximity(true);
    device.simulateProximity(true);  // no change, no second report
    EXPECT_TRUE(device.proximityState());
    device.simulateProximity(false);
    EXPECT_FALSE(device.proximityState());
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(DeviceTest, TurningMonitoringOffWhileNearReportsFarAndIgnoresTheSensor) {
    device.setProximityMonitoringEnabled(true);
    device.simulateProximity(true);
    device.setProximityMonitoringEnabled(false);
    EXPECT_FALSE(device.proximityState());
    device.simulateProximity(true);
    EXPECT_FALSE(device.proximityState());
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(DeviceTest, BrightnessIsClampedAndReportedWhenItChanges) {
    std::vector<double> changes;
    auto observer = NotificationCenter::defaultCenter().addObserver(
        brightnessDidChangeNotification, &device,
        [&](const Notification& n) { changes.push_back(n.userInfo->at("brightness").get<double>()); });
    struct Case {
        double given, expected;
    };
    // Cases run in order: 1.7 clamps to 1.0, then NaN yields 1.0 again. Because that is no change,
    // changes records only 0.3, 0.0 and 1.0.
    for (Case c : {Case{0.3, 0.3}, Case{-0.5, 0.0}, Case{1.7, 1.0}, Case{std::nan(""), 1.0}}) {
        device.setBrightness(c.given);
        EXPECT_DOUBLE_EQ(device.brightness(), c.expected) << c.given;
    }
    device.setBrightness(1.0);  // unchanged: no report
    EXPECT_EQ(changes, (std::vector<double>{0.3, 0.0, 1.0}));
}

TEST_F(DeviceTest, ConfigureKeepsTheProfileAndFillsWhatIsMissing) {
    Device::configure({"iPhone8,2", "9.1", {414, 736}, 3});
    EXPECT_EQ(device.model(), "iPhone8,2");
    EXPECT_EQ(device.systemVersion(), "9.1");
    EXPECT_EQ(device.screenBounds(), (Rect{0, 0, 414, 736}));
    EXPECT_EQ(device.screenScale(), 3);

    // An empty model or version, a size with a zero side and a negative scale each fall back. The
    // model falls back to this machine's name, and the rest fall back to the DeviceProfile
    // defaults.
    Device::configure({"", "", {0, 568}, -1});
    EXPECT_FALSE(device.model().empty());  // this machine's hardware name
    EXPECT_EQ(device.systemVersion(), DeviceProfile().systemVersion);
    EXPECT_EQ(device.screenSize(), DeviceProfile().screenSize);
    EXPECT_EQ(device.screenScale(), DeviceProfile().screenScale);
}

TEST_F(DeviceTest, PasteboardKeepsTextsInOrderAndSetStringReplacesThem) {
    Pasteboard& board = Pasteboard::general();
    EXPECT_FALSE(board.string());
    // The strings keep their given order, and string() returns the first one.
    board.setStrings({"abc", "138-0013-8000"});
    EXPECT_EQ(board.strings(), (std::vector<std::string>{"abc", "138-0013-8000"}));
    EXPECT_EQ(board.string(), "abc");
    board.setString("10086");
    EXPECT_EQ(board.strings(), (std::vector<std::string>{"10086"}));
    board.clear();
    EXPECT_TRUE(board.strings().empty());
}
