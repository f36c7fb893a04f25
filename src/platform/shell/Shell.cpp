#include "platform/shell/Shell.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/device/Device.h"
#include "platform/shell/HeadlessShell.h"
#include "platform/shell/SdlShell.h"
#include "platform/ui/Application.h"

namespace vk {

namespace {
bool parseScreen(const std::string& text, Size& size, double& scale) {
    double w = 0, h = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%lfx%lf@%lf%c", &w, &h, &s, &tail) != 3) return false;
    if (!(w >= 100 && w <= 4000 && h >= 100 && h <= 4000 && s >= 1 && s <= 4)) return false;
    size = {w, h};
    scale = s;
    return true;
}

bool parseSeconds(const char* text, double& out) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (!end || *end != 0 || !(v >= 0) || v > 1e7) return false;
    out = v;
    return true;
}
} // namespace

ShellOptions ShellOptions::parse(int argc, const char* const* argv) {
    ShellOptions o;
    if (argc > 0 && argv[0]) o.title = std::filesystem::path(argv[0]).filename().string();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--snapshot" && next) {
            o.snapshotDir = next;
            ++i;
        } else if (a == "--snapshot-every" && next) {
            if (!parseSeconds(next, o.snapshotInterval)) log::warning("shell: --snapshot-every needs seconds");
            ++i;
        } else if (a == "--run-for" && next) {
            if (!parseSeconds(next, o.runFor)) log::warning("shell: --run-for needs seconds");
            ++i;
        } else if (a == "--screen" && next) {
            Size size;
            double scale = 0;
            if (parseScreen(next, size, scale)) {
                o.screenSize = size;
                o.screenScale = scale;
            } else {
                log::warning("shell: --screen wants WIDTHxHEIGHT@SCALE");
            }
            ++i;
        }
    }
    return o;
}

bool Shell::displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

int Shell::run(int argc, char** argv, const Launch& launch) {
    RunLoop::main().adoptCurrentThread();
    ShellOptions options = ShellOptions::parse(argc, argv);
    if (options.screenSize) {
        DeviceProfile profile = Device::current().profile();
        profile.screenSize = *options.screenSize;
        profile.screenScale = options.screenScale;
        Device::configure(profile);
    }
    Application& app = Application::shared();
    if (launch) app.setDelegate(launch());

    if (!options.headless && displayAvailable()) {
        SdlShell window(options);
        if (window.open()) {
            app.launch();
            int code = window.run();
            app.terminate();
            return code;
        }
        log::warning("shell: no window could be opened; running headless");
    }
    HeadlessShell headless(options);
    app.launch();
    int code = headless.run();
    app.terminate();
    return code;
}

} // namespace vk
