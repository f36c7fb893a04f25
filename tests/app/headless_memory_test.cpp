// The real app without a window, against the local service (what the run
// command serves): ten seconds of a fresh start that writes a picture of its
// screen every second. Its peak resident memory stays under a bound with
// room for noise.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "support/PeakMemory.h"

namespace vk::test {
namespace {

using namespace window;

// The bound on the headless program's peak resident memory (MiB): room for
// noise over what ten seconds take.
constexpr double kHeadlessPeakBoundMiB = 64;

class HeadlessMemoryTest : public WindowTest {};

TEST_F(HeadlessMemoryTest, TenSecondsWithoutAWindowStayUnderTheMemoryBound) {
    LocalServiceProcess local;
    ASSERT_TRUE(local.start());
    auto port = local.waitForPort(30);
    ASSERT_TRUE(port) << "the local service did not start: " << local.output();
    scale = 2;
    std::filesystem::create_directories(appData);
    const auto settingsFile = dataRoot / "settings.json";
    std::ofstream(settingsFile) << appSettings("127.0.0.1", *port).dump(2);
    const std::string settings = settingsFile.string(), snapshots = shots.string();

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(VELKOR_APP_PATH, "velkor", "--settings", settings.c_str(), "--headless", "--snapshot",
              snapshots.c_str(), "--snapshot-every", "1", "--run-for", "10", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the app did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // It ran: the launch picture and those of the seconds after.
    EXPECT_TRUE(std::filesystem::exists(shots / "launch.png"));
    EXPECT_GE(newestSnapshot(shots), 5) << "too few pictures in ten seconds";

    const double peak = double(usage.ru_maxrss) / 1024.0;  // kB
    std::printf("headless: peak resident memory %.1f MiB\n", peak);
    ASSERT_GT(peak, 0);
    if (kAddressSanitizerBuild) {
        std::printf("headless: a sanitizer build; its memory is not bounded\n");
    } else {
        EXPECT_LT(peak, kHeadlessPeakBoundMiB) << "the headless app's peak resident memory";
    }
}

} // namespace
} // namespace vk::test
