#pragma once

#include <string>

#include "platform/shell/Shell.h"

namespace vk {

// Runs the app's main run loop without a display. With a snapshot folder it
// writes what the screen would show: "launch.png" once the launch has
// settled, "every-NNNN.png" every snapshotInterval seconds, and
// "request-NNNN.png" on each SIGUSR1. Ends after runFor seconds, or on
// SIGINT or SIGTERM.
class HeadlessShell {
public:
    explicit HeadlessShell(ShellOptions options);

    int run();
    // Writes DIR/name.png now; false without a folder or when writing fails.
    bool snapshot(const std::string& name);

private:
    ShellOptions options_;
};

} // namespace vk
