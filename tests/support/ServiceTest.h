#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/LogInNaviViewController.h"
#include "contacts/ABDataManager.h"
#include "model/CallHistoryModel.h"
#include "model/UserGlobal.h"
#include "model/UserModel.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/device/Device.h"
#include "platform/net/Reachability.h"
#include "platform/storage/Settings.h"
#include "service/AppHooks.h"
#include "service/CallModuleData.h"
#include "service/NetworkHelper.h"
#include "support/AppScreenTest.h"
#include "support/ServiceDouble.h"
#include "support/UiDriver.h"
#include "wiring/ScreenRegistry.h"
#include "wiring/SessionScreens.h"
#include "wiring/UIViewHelper.h"

namespace vk::test {

// A fresh app world whose settings point at a service double, with the
// network reported as Wi-Fi, nobody logged in and a fresh request road.
class ServiceTest : public AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        auto settings = testSettings();
        settings["service"]["host"] = service.host();
        settings["service"]["port"] = service.port();
        Settings::install(settings);
        DeviceProfile profile;
        profile.model = "iPhone7,1";
        Device::configure(profile);
        Reachability::setStatusForTesting(Reachability::Status::wifi);
        NetworkHelper::resetSharedForTesting();
        // The screens' side of the road and the address book, as the app
        // installs them at launch.
        SessionScreens::install();
        LogInNaviViewController::registerAsLoginScreens();
        UserGlobal::sharedUserGlobal().reset();
        AppHooks::installAddressBook(ABDataManager::namedNumbersNow);
    }

    void TearDown() override {
        NetworkHelper::resetSharedForTesting();
        SessionScreens::uninstall();
        ScreenRegistry::reset();
        UserGlobal::sharedUserGlobal().reset();
        AppHooks::installAddressBook(nullptr);
        AppScreenTest::TearDown();
    }

    static UserModel sampleUser(std::int64_t id = 42) {
        UserModel user;
        user.userId = id;
        user.ConsumerNo = "13800138000";
        user.Password = "cred-xyz";
        user.Level = 3;
        user.SellerID = 7;
        user.SellerName = "Seller";
        user.Money = 12.5;
        user.DayMoney = 1;
        user.SelfMoney = 10;
        user.SubMoney = 2.5;
        user.SubCount = 4;
        user.SelfGrade = "V3";
        user.GradeDesc = "grade";
        user.ShopURL = "http://127.0.0.1/shop";
        user.SMinute = "100分钟";
        return user;
    }

    static nlohmann::json userJson(const UserModel& user) {
        return {{"ID", user.userId},         {"ConsumerNo", user.ConsumerNo}, {"Password", user.Password},
                {"Level", user.Level},       {"SellerID", user.SellerID},     {"SellerName", user.SellerName},
                {"Money", user.Money},       {"DayMoney", user.DayMoney},     {"SelfMoney", user.SelfMoney},
                {"SubMoney", user.SubMoney}, {"SubCount", user.SubCount},     {"SelfGrade", user.SelfGrade},
                {"GradeDesc", user.GradeDesc}, {"SMinute", user.SMinute}};
    }

    void logIn(const UserModel& user) { UserGlobal::sharedUserGlobal().setUserModel(user); }

    // The keys every command carries, for the given held user.
    static std::map<std::string, std::string> commonKeys(const UserModel* user) {
        std::map<std::string, std::string> keys{
            {"OS", "IOS"}, {"ShareUserID", "-1"}, {"apiVersion", VELKOR_SHORT_VERSION}};
        keys["SellerID"] = user ? std::to_string(user->SellerID) : "0";
        keys["UserID"] = user ? std::to_string(user->userId) : "-1";
        if (user) keys["Password"] = user->Password;
        return keys;
    }

    // Waits (real time) until the double has received `count` requests of
    // the command; fails the test when they do not come.
    std::vector<RecordedRequest> waitForRequests(const std::string& command, size_t count = 1) {
        EXPECT_TRUE(runUntil([&] { return service.requestsFor(command).size() >= count; }))
            << "fewer than " << count << " " << command << " requests arrived";
        return service.requestsFor(command);
    }

    // Runs what the global queue and the main queue hold now, and what they
    // hand each other meanwhile, until both are idle.
    void settle() {
        do {
            Queue::global().waitIdle();
        } while (RunLoop::main().runOnce());
    }

    ServiceDouble service;
};

// What reached a request's blocks.
template <class T>
struct Outcome {
    int successes = 0;
    int failures = 0;
    std::optional<T> value;
    std::string message;
    std::int32_t code = 0;

    std::function<void(const T&)> success() {
        return [this](const T& v) {
            ++successes;
            value = v;
        };
    }
    NetworkHelper::Failure failure() {
        return [this](const std::string& m, std::int32_t c) {
            ++failures;
            message = m;
            code = c;
        };
    }
    bool done() const { return successes + failures > 0; }
};

} // namespace vk::test
