/*
 * Builds a fresh world for each test and takes it down again. SetUp installs a manual clock, binds
 * the main run loop to the test thread and clears it and the notification centre, then makes a
 * private temporary data root with fresh user defaults, an in-memory secure store and the test
 * settings. TearDown first drains pending errands and the global queue, then clears the shared
 * objects and uninstalls what SetUp put in, and deletes the data root last. advance and runUntil
 * both go through the main run loop, so moving manual time and waiting in real time drive the same
 * queue of work.
 */
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "model/UserGlobal.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/Reachability.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/MemoryStore.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/Settings.h"
#include "platform/storage/UserDefaults.h"
#include "service/Errands.h"

namespace vk::test {

void TestEnvironment::SetUp() {
    // The clock is installed before the run loop is reset, so anything scheduled from here on
    // measures its delays on the manual clock rather than on wall time.
    clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    // Binds the main run loop to the thread running the test, so work posted to the main queue
    // runs when this thread runs the loop.
    RunLoop::main().adoptCurrentThread();
    RunLoop::main().reset();
    NotificationCenter::defaultCenter().reset();

    // mkdtemp replaces the trailing XXXXXX in place and creates the directory, returning null on
    // failure; FAIL() then returns from SetUp before any path, defaults or stores are installed.
    std::string pattern = (std::filesystem::temp_directory_path() / "velkor-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) FAIL() << "cannot make a temporary data root";
    // Recorded only after mkdtemp succeeded, so TearDown's empty check skips removal when no
    // directory was made.
    dataRoot = pattern;
    AppPaths::install(dataRoot);
    UserDefaults::resetStandard();
    SecureStore::install(std::make_shared<MemoryStore>());
    Settings::install(testSettings());
}

nlohmann::json TestEnvironment::testSettings() {
    // Everything a test might read; tests that talk to the service double
    // point service.host and service.port at it.
    return nlohmann::json::parse(R"({
      "service": {"host": "127.0.0.1", "port": 1, "scheme": "http"},
      "reachability": {"probeHost": "127.0.0.1"},
      "merchant": {"defaultCode": "S22", "hotlines": ["01000000001", "01000000002"]},
      "analytics": {"appKey": "test-analytics"},
      "push": {"appKey": "test-push"},
      "sharing": {"appKey": "test-sharing", "linkUrl": "http://127.0.0.1/share"},
      "wechat": {"appId": "wxtest", "appSecret": "test-secret"},
      "qq": {"appId": "test-qq", "appKey": "test-qq-key"},
      "alipay": {"partner": "2088000000000000", "sellerId": "seller@test", "notifyUrl": "http://127.0.0.1/notify",
                 "showUrl": "m.test", "returnScheme": "XboUgbDSS", "privateKey": "none"},
      "device": {"model": "iPhone7,1", "systemVersion": "9.0",
                 "screen": {"width": 320, "height": 568, "scale": 2},
                 "addressBookAuthorization": "authorized"}
    })");
}

void TestEnvironment::TearDown() {
    // What the errands of the test still wait for goes with the test.
    Errands::resetForTesting();
    // Errands are dropped first and the global queue is drained next, so background work has
    // finished before the stores, settings and paths it might read are removed below.
    Queue::global().waitIdle();
    Reachability::setStatusForTesting(std::nullopt);
    HttpClient::shared().clearCookies();
    HttpClient::shared().clearCache();
    ImageLoader::shared().clearMemory();
    RunLoop::main().reset();
    NotificationCenter::defaultCenter().reset();
    UserGlobal::sharedUserGlobal().reset();
    UserDefaults::resetStandard();
    // Installing null uninstalls, so a later test that forgets SetUp finds no store or settings
    // left over from this one.
    SecureStore::install(nullptr);
    Settings::install(nullptr);
    AppPaths::reset();
    AppPaths::configure(std::nullopt);
    Clock::install(nullptr);
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ignored;
    if (!dataRoot.empty()) std::filesystem::remove_all(dataRoot, ignored);
}

void TestEnvironment::advance(double seconds) { RunLoop::main().advance(seconds); }

bool TestEnvironment::runUntil(const std::function<bool()>& done, double limit) {
    return RunLoop::main().runUntil(done, limit);
}

} // namespace vk::test
