#include "support/TestEnvironment.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"

namespace vk::test {

void TestEnvironment::SetUp() {
    clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    RunLoop::main().adoptCurrentThread();
    RunLoop::main().reset();
    NotificationCenter::defaultCenter().reset();

    std::string pattern = (std::filesystem::temp_directory_path() / "velkor-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) FAIL() << "cannot make a temporary data root";
    dataRoot = pattern;
}

void TestEnvironment::TearDown() {
    Queue::global().waitIdle();
    RunLoop::main().reset();
    NotificationCenter::defaultCenter().reset();
    Clock::install(nullptr);
    std::error_code ignored;
    if (!dataRoot.empty()) std::filesystem::remove_all(dataRoot, ignored);
}

void TestEnvironment::advance(double seconds) { RunLoop::main().advance(seconds); }

bool TestEnvironment::runUntil(const std::function<bool()>& done, double limit) {
    return RunLoop::main().runUntil(done, limit);
}

} // namespace vk::test
