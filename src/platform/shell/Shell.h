#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "platform/render/Geometry.h"

namespace vk {

class ApplicationDelegate;

// How the app's process shows itself, from its command line:
//   --headless               no window even when a display is there
//   --snapshot DIR           PNGs of the screen into DIR (headless: after
//                            launch, on SIGUSR1 and every --snapshot-every s)
//   --snapshot-every SECONDS
//   --run-for SECONDS        headless: end after that long (else on a signal)
//   --screen WxH@S           screen size in points and scale, e.g. 375x667@2
//   --verbose                every diagnostic on the standard error too
//   --help                   the options
// and --settings PATH (or --settings=PATH), which the settings read.
struct ShellOptions {
    // Where a headless run without --snapshot writes its PNGs (relative to
    // the working folder).
    static constexpr const char* kDefaultSnapshotDir = "snapshots";

    bool headless = false;
    std::string snapshotDir;
    double snapshotInterval = 0;
    double runFor = -1;
    std::optional<Size> screenSize;
    double screenScale = 0;
    std::string title = "app";
    bool help = false;
    bool verbose = false;

    // The options of the command line. An argument that is none of the
    // options above, an option without its value and a value that cannot
    // be used fail with a sentence naming the argument.
    static Result<ShellOptions> parse(int argc, const char* const* argv);
    // The options with what each does, for --help.
    static std::string usage(const std::string& program);
};

// The entry the app's main calls: makes the delegate, starts the
// application and runs it in a window when a display is there (else
// headless) until it ends. Returns the process's exit code.
class Shell {
public:
    using Launch = std::function<std::shared_ptr<ApplicationDelegate>()>;

    // What the app's main does first, before it reads its settings: with
    // --help prints the options to `out` (exit code 0); with a command line
    // it cannot use prints the problem and where to find the options to
    // `err` (exit code 2). Nothing when the app is to start.
    static std::optional<int> answerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                                std::ostream& err);

    // A headless run without a snapshot folder writes into
    // kDefaultSnapshotDir and says so on the standard error.
    static int run(int argc, char** argv, const Launch& launch);
    static bool displayAvailable();
};

} // namespace vk
