#include "platform/shell/HeadlessShell.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/shell/ScreenCapture.h"

namespace vk {

namespace {
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gSnapshotRequests = 0;

extern "C" void onStop(int) { gStop = 1; }
extern "C" void onSnapshot(int) { gSnapshotRequests = gSnapshotRequests + 1; }

std::string numbered(const char* prefix, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s-%04d", prefix, n);
    return name;
}
} // namespace

HeadlessShell::HeadlessShell(ShellOptions options) : options_(std::move(options)) {}

bool HeadlessShell::snapshot(const std::string& name) {
    if (options_.snapshotDir.empty()) return false;
    return ScreenCapture::writePng((std::filesystem::path(options_.snapshotDir) / (name + ".png")).string());
}

int HeadlessShell::run() {
    gStop = 0;
    gSnapshotRequests = 0;
    auto oldInt = std::signal(SIGINT, onStop);
    auto oldTerm = std::signal(SIGTERM, onStop);
    auto oldUsr1 = std::signal(SIGUSR1, onSnapshot);

    using Steady = std::chrono::steady_clock;
    const auto start = Steady::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Steady::now() - start).count(); };

    RunLoop& loop = RunLoop::main();
    loop.runOnce(0);
    snapshot("launch");
    log::info("headless shell running");

    int requests = 0, periodic = 0;
    double nextPeriodic = options_.snapshotInterval > 0 ? options_.snapshotInterval : -1;
    for (;;) {
        // Requests that came in are written even when the time is up.
        while (requests < gSnapshotRequests) snapshot(numbered("request", ++requests));
        if (nextPeriodic > 0 && elapsed() >= nextPeriodic) {
            snapshot(numbered("every", ++periodic));
            nextPeriodic += options_.snapshotInterval;
        }
        if (gStop || (options_.runFor >= 0 && elapsed() >= options_.runFor)) break;
        loop.runOnce(0.05);
    }

    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    std::signal(SIGUSR1, oldUsr1);
    return 0;
}

} // namespace vk
