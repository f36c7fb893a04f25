#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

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
// Other arguments are the app's and are left alone.
struct ShellOptions {
    bool headless = false;
    std::string snapshotDir;
    double snapshotInterval = 0;
    double runFor = -1;
    std::optional<Size> screenSize;
    double screenScale = 0;
    std::string title = "app";

    static ShellOptions parse(int argc, const char* const* argv);
};

// The entry the app's main calls: makes the delegate, starts the
// application and runs it in a window when a display is there (else
// headless) until it ends. Returns the process's exit code.
class Shell {
public:
    using Launch = std::function<std::shared_ptr<ApplicationDelegate>()>;
    static int run(int argc, char** argv, const Launch& launch);
    static bool displayAvailable();
};

} // namespace vk
