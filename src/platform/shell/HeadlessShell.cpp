/*
 * Runs the app's main run loop with no display until SIGINT, SIGTERM or the runFor time, writing
 * snapshots along the way. run installs signal handlers that only change two flags, then polls
 * those flags between short run-loop turns, so every snapshot is written from the loop's own
 * thread rather than inside a handler. The earlier handlers are put back before run returns.
 * snapshot writes a single picture at once through a separate writer.
 */
#include "platform/shell/HeadlessShell.h"

#include <chrono>
#include <csignal>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/RunLoop.h"
#include "platform/shell/SnapshotWriter.h"
#include "platform/ui/Application.h"

namespace vk {

namespace {
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gSnapshotRequests = 0;

extern "C" void onStop(int) { gStop = 1; }
// Counts requests instead of setting a flag, so several SIGUSR1 arriving between two loop turns
// each get their own picture.
extern "C" void onSnapshot(int) { gSnapshotRequests = gSnapshotRequests + 1; }
} // namespace

HeadlessShell::HeadlessShell(ShellOptions options) : options_(std::move(options)) {}

bool HeadlessShell::snapshot(const std::string& name) {
    return SnapshotWriter(options_.snapshotDir, 0).write(name);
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

    SnapshotWriter snapshots(options_.snapshotDir, options_.snapshotInterval);
    snapshots.start();
    RunLoop& loop = RunLoop::main();
    // One turn without waiting lets the launch's queued work run before the launch picture is
    // written.
    loop.runOnce(0);
    snapshots.write("launch");
    Application::shared().didDrawFirstFrame();
    log::info("headless shell running");

    // How many requests have been written so far; with gSnapshotRequests at 3 and this at 1, two
    // pictures are written on the next pass.
    int requests = 0;
    for (;;) {
        // Requests that came in are written even when the time is up.
        while (requests < gSnapshotRequests) {
            ++requests;
            snapshots.writeRequest();
        }
        snapshots.writeDue();
        // A negative runFor means no time limit.
        if (gStop || (options_.runFor >= 0 && elapsed() >= options_.runFor)) break;
        // Waiting at most 0.05 s keeps the signal flags and due snapshots checked at least that
        // often.
        loop.runOnce(0.05);
        lookAtFreedMemory(elapsed());
    }

    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    std::signal(SIGUSR1, oldUsr1);
    return 0;
}

} // namespace vk
