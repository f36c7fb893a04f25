/*
 * Turns the command line into ShellOptions and starts the app in one of two shells.
 * ShellOptions::parse checks each argument against a fixed set of flags and valued options.
 * answerCommandLine deals with --help or a bad command line before the app starts. Shell::run
 * parses again and applies a --screen size to the device profile. It then hands the application to
 * an SdlShell when a display is there and a window opens, else to a HeadlessShell. In both cases
 * app.launch() comes after the shell is built, app.terminate() after its run returns, and the
 * shell's exit code becomes the process's.
 */
#include "platform/shell/Shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/device/Device.h"
#include "platform/shell/HeadlessShell.h"
#include "platform/shell/SdlShell.h"
#include "platform/ui/Application.h"
#include "platform/ui/OutsideAppSheet.h"

namespace vk {

namespace {
// Reads "WxH@S": sscanf must fill exactly three fields, so "375x667@2" passes, while "375x667@2x"
// also fills tail and fails, as does "375x667" with one field too few.
bool parseScreen(const std::string& text, Size& size, double& scale) {
    double w = 0, h = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%lfx%lf@%lf%c", &w, &h, &s, &tail) != 3) return false;
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
    if (!(w >= 100 && w <= 4000 && h >= 100 && h <= 4000 && s >= 1 && s <= 4)) return false;
    size = {w, h};
    scale = s;
    return true;
}

// The whole text must be a number: "2.5" gives 2.5, while "2s" stops strtod at 's' and fails; NaN
// and negatives fail the v >= 0 test, and more than 1e7 seconds is refused.
bool parseSeconds(const char* text, double& out) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (!end || *end != 0 || !(v >= 0) || v > 1e7) return false;
    out = v;
    return true;
}
} // namespace

Result<ShellOptions> ShellOptions::parse(int argc, const char* const* argv) {
    ShellOptions o;
    // The title is the program's file name, e.g. "/usr/bin/app" gives "app"; without argv[0] the
    // default stays.
    if (argc > 0 && argv[0]) o.title = std::filesystem::path(argv[0]).filename().string();
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string a = argv[i];
        // Options that consume the next argument; an unknown option is refused before the check
        // for a missing value.
        const bool takesValue = a == "--snapshot" || a == "--snapshot-every" || a == "--run-for" ||
                                a == "--screen" || a == "--settings";
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help") {
            // --help only sets a flag and parsing goes on, so "--help --bogus" still fails on the
            // second argument.
            o.help = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a.starts_with("--settings=")) {
            // The settings' own; they tell what is wrong with the path.
        } else if (!takesValue) {
            return Failure{"unknown option " + a};
        } else if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
            return Failure{a + " needs a value"};
        } else {
            // The value is consumed here, so it is never read as an option; for --settings nothing
            // is kept, since the settings read that option themselves.
            const std::string value = argv[++i];
            if (a == "--snapshot") {
                o.snapshotDir = value;
            } else if (a == "--snapshot-every") {
                if (!parseSeconds(value.c_str(), o.snapshotInterval))
                    return Failure{"--snapshot-every needs seconds, not " + value};
            } else if (a == "--run-for") {
                if (!parseSeconds(value.c_str(), o.runFor)) return Failure{"--run-for needs seconds, not " + value};
            } else if (a == "--screen") {
                Size size;
                if (!parseScreen(value, size, o.screenScale))
                    return Failure{"--screen needs WIDTHxHEIGHT@SCALE (100 to 4000 points, scale 1 to 4), not " + value};
                o.screenSize = size;
            }
        }
    }
    return o;
}

std::string ShellOptions::usage(const std::string& program) {
    return "Usage: " + program + " [OPTION]...\n"
           "Runs the app in a phone-sized window; without a display (or with --headless)\n"
           "it runs without one and writes PNGs of its screen.\n"
           "\n"
           "  --settings PATH           the settings file (else the one VELKOR_SETTINGS names)\n"
           "  --headless                no window even when a display is there\n"
           "  --snapshot DIR            write PNGs of the screen into DIR (headless: at launch,\n"
           "                            on SIGUSR1 and every --snapshot-every seconds);\n"
           "                            a headless run writes into ./" + kDefaultSnapshotDir + " without it\n"
           "  --snapshot-every SECONDS  also write a PNG every SECONDS\n"
           "  --run-for SECONDS         headless: end after SECONDS (else on Ctrl-C or SIGTERM)\n"
           "  --screen WxH@S            the screen's size in points and its scale, e.g. 375x667@2\n"
           "  --verbose                 write every diagnostic to the standard error (else\n"
           "                            only warnings and errors)\n"
           "  --help                    print this and exit\n";
}

std::optional<int> Shell::answerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                            std::ostream& err) {
    // The name used in messages, "app" when argv[0] is absent.
    const std::string program =
        argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : std::string("app");
    auto options = ShellOptions::parse(argc, argv);
    if (!options) {
        err << program << ": " << options.error().message << "\n"
            << "Try '" << program << " --help' for the options.\n";
        err.flush();
        // Exit code 2 for a command line that cannot be used; the caller returns it from main.
        return 2;
    }
    if (options.value().help) {
        out << ShellOptions::usage(program);
        out.flush();
        return 0;
    }
    return std::nullopt;
}

bool Shell::displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A display counts only when DISPLAY or WAYLAND_DISPLAY is set and not empty.
    return (x && *x) || (wayland && *wayland);
}

int Shell::run(int argc, char** argv, const Launch& launch) {
    // The calling thread becomes the main run loop's thread before anything can post to it.
    RunLoop::main().adoptCurrentThread();
    auto parsed = ShellOptions::parse(argc, argv);
    // Parsed again here; a failure goes to the log rather than to a stream, with the same exit
    // code 2.
    if (!parsed) {
        log::error("shell: " + parsed.error().message);
        return 2;
    }
    ShellOptions options = std::move(parsed).value();
    // The device profile takes the --screen size and scale before the application is first asked
    // for, so the app sees the configured screen from launch.
    if (options.screenSize) {
        DeviceProfile profile = Device::current().profile();
        profile.screenSize = *options.screenSize;
        profile.screenScale = options.screenScale;
        Device::configure(profile);
    }
    Application& app = Application::shared();
    if (launch) app.setDelegate(launch());
    // Both shells draw a first frame before anything else runs.
    app.expectFirstFrame();
    // The payment and sharing apps take the screen as they do on a phone.
    OutsideAppSheet::install();

    // A window is tried only when not headless and a display exists; if open() fails, control
    // falls through to the headless run below.
    if (!options.headless && displayAvailable()) {
        SdlShell window(options);
        if (window.open()) {
            app.launch();
            int code = window.run();
            // Termination follows the shell's run whatever code it returned.
            app.terminate();
            return code;
        }
        log::warning("shell: no window could be opened; running headless");
    }
    // Only a headless run gets the default folder, so a windowed run without --snapshot writes no
    // PNGs.
    if (options.snapshotDir.empty()) {
        options.snapshotDir = ShellOptions::kDefaultSnapshotDir;
        std::fprintf(stderr,
                     "%s: no window: PNGs of the screen go to %s/ (at launch and on SIGUSR1; "
                     "--snapshot DIR for another folder); Ctrl-C ends the app\n",
                     options.title.c_str(), options.snapshotDir.c_str());
        std::fflush(stderr);
    }
    HeadlessShell headless(options);
    app.launch();
    int code = headless.run();
    app.terminate();
    return code;
}

} // namespace vk
