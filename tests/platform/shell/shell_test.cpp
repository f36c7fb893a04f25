/*
 * Tests the shell layer that starts the app. It covers option parsing and its error messages, the
 * help and exit-code answer to a command line, and headless runs that write a launch picture and
 * snapshots. It also tests the SDL window shell, whose tests skip themselves without a display.
 * Those tests call pumpOnce with a timeout, push synthetic SDL events through the loaded SDL
 * library, and read the window surface's pixels to check what is shown. Views are put on a window
 * made key and visible before the shell opens, so the first pump has something to draw.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/device/Device.h"
#include "platform/device/SdlLibrary.h"
#include "platform/render/Image.h"
#include "platform/render/PixelMemory.h"
#include "platform/shell/HeadlessShell.h"
#include "platform/storage/FileIO.h"
#include "platform/shell/ScreenCapture.h"
#include "platform/shell/SdlShell.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"

namespace vk::test {
namespace {

// The caller keeps the returned window alive for the rest of the test.
class ShellTest : public UiTest {
protected:
    std::shared_ptr<Window> showRoot(std::shared_ptr<ViewController> root) {
        auto w = View::make<Window>();
        w->setRootViewController(std::move(root));
        w->makeKeyAndVisible();
        return w;
    }
};

// Each option takes its value as the next argument, or after '=' as --settings=s.json shows. The
// title is argv[0] with its directory stripped, and --screen 375x667@3 splits into a 375x667 size
// and a scale of 3. Without --run-for, runFor is -1.
TEST_F(ShellTest, OptionsComeFromTheCommandLine) {
    const char* argv[] = {"/usr/bin/velkor", "--settings", "s.json", "--headless", "--snapshot", "/tmp/shots",
                          "--snapshot-every", "2.5", "--run-for", "4", "--screen", "375x667@3"};
    auto parsed = ShellOptions::parse(12, argv);
    ASSERT_TRUE(parsed) << parsed.error().message;
    const ShellOptions& o = parsed.value();
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.snapshotDir, "/tmp/shots");
    EXPECT_EQ(o.snapshotInterval, 2.5);
    EXPECT_EQ(o.runFor, 4);
    ASSERT_TRUE(o.screenSize);
    EXPECT_EQ(*o.screenSize, (Size{375, 667}));
    EXPECT_EQ(o.screenScale, 3);
    EXPECT_EQ(o.title, "velkor");
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.verbose);

    const char* other[] = {"app", "--settings=s.json", "--help"};
    auto help = ShellOptions::parse(3, other);
    ASSERT_TRUE(help) << help.error().message;
    EXPECT_TRUE(help.value().help);
    EXPECT_FALSE(help.value().headless);
    EXPECT_EQ(help.value().runFor, -1);

    const char* chatty[] = {"app", "--headless", "--verbose"};
    auto verbose = ShellOptions::parse(3, chatty);
    ASSERT_TRUE(verbose) << verbose.error().message;
    EXPECT_TRUE(verbose.value().verbose);
    EXPECT_TRUE(verbose.value().headless);
}

// Each list is prefixed with a program name and must fail with exactly the given message, which
// names the argument. A screen needs width, height and scale within range: 375x667 lacks the
// scale, 0x0@2 is below 100 points and 375x667@2x has trailing text. An empty value counts as
// missing, flags that take no value reject an '=' form, and short options and bare words are
// unknown.
TEST_F(ShellTest, ACommandLineTheAppCannotUseIsRefusedNamingTheArgument) {
    struct Bad {
        std::vector<const char*> args;
        const char* message;
    };
    const std::vector<Bad> cases = {
        {{"--screen", "375x667"}, "--screen needs WIDTHxHEIGHT@SCALE (100 to 4000 points, scale 1 to 4), not 375x667"},
        {{"--screen", "0x0@2"}, "--screen needs WIDTHxHEIGHT@SCALE (100 to 4000 points, scale 1 to 4), not 0x0@2"},
        {{"--screen", "375x667@2x"},
         "--screen needs WIDTHxHEIGHT@SCALE (100 to 4000 points, scale 1 to 4), not 375x667@2x"},
        {{"--run-for", "-1"}, "--run-for needs seconds, not -1"},
        {{"--run-for", "soon"}, "--run-for needs seconds, not soon"},
        {{"--snapshot-every", "often"}, "--snapshot-every needs seconds, not often"},
        {{"--snapshot"}, "--snapshot needs a value"},
        {{"--snapshot", ""}, "--snapshot needs a value"},
        {{"--settings"}, "--settings needs a value"},
        {{"--headless", "--colour", "blue"}, "unknown option --colour"},
        {{"-h"}, "unknown option -h"},
        {{"--help=yes"}, "unknown option --help=yes"},
        {{"--verbose=yes"}, "unknown option --verbose=yes"},
        {{"-v"}, "unknown option -v"},
        {{"stray"}, "unknown option stray"},
    };
    for (const auto& bad : cases) {
        std::vector<const char*> argv{"app"};
        argv.insert(argv.end(), bad.args.begin(), bad.args.end());
        auto parsed = ShellOptions::parse(int(argv.size()), argv.data());
        ASSERT_FALSE(parsed) << bad.message;
        EXPECT_EQ(parsed.error().message, bad.message);
    }
}

// An exit code means the process should end now: 0 after printing help, 2 after a bad command
// line. nullopt means the app goes on running, and nothing is printed in that case. A bad option
// wins over --help whichever comes first, and --verbose adds no output here.
TEST_F(ShellTest, HelpPrintsTheOptionsAndABadCommandLineEndsWithAMessage) {
    struct Case {
        std::vector<const char*> argv;
        std::optional<int> exitCode;
        std::vector<std::string> out, err;
    };
    const std::vector<Case> cases = {
        {{"/opt/velkor", "--help"},
         0,
         {"Usage: velkor [OPTION]...", "--settings PATH", "--headless", "--snapshot DIR", "--snapshot-every SECONDS",
          "--run-for SECONDS", "--screen WxH@S", "--verbose", "./snapshots"},
         {}},
        {{"velkor", "--headless", "--help", "--run-for", "1"}, 0, {"Usage: velkor"}, {}},
        {{"velkor", "--bogus"},
         2,
         {},
         {"velkor: unknown option --bogus\n", "Try 'velkor --help' for the options."}},
        {{"velkor", "--help", "--bogus"}, 2, {}, {"unknown option --bogus"}},
        {{"velkor", "--headless", "--settings", "s.json"}, std::nullopt, {}, {}},
        {{"velkor", "--verbose", "--headless"}, std::nullopt, {}, {}},
        {{"velkor", "--verbose", "--bogus"}, 2, {}, {"velkor: unknown option --bogus\n"}},
        {{"velkor"}, std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        // Labels each failure with the case's last argument, which is enough to tell most cases
        // apart.
        SCOPED_TRACE(c.argv.back());
        std::ostringstream out, err;
        EXPECT_EQ(Shell::answerCommandLine(int(c.argv.size()), c.argv.data(), out, err), c.exitCode);
        for (const auto& text : c.out) EXPECT_NE(out.str().find(text), std::string::npos) << text << "\n" << out.str();
        for (const auto& text : c.err) EXPECT_NE(err.str().find(text), std::string::npos) << text << "\n" << err.str();
        // Where no text is expected, the stream must be completely empty, not just free of the
        // listed lines.
        if (c.out.empty()) { EXPECT_EQ(out.str(), ""); }
        if (c.err.empty()) { EXPECT_EQ(err.str(), ""); }
    }
}

// Runs a headless shell for 0.3 seconds with a snapshot folder. SIGUSR1 asks for a snapshot, which
// must be written as request-0001.png beside launch.png. The launch picture must be 640 by 1136
// pixels, the screen's pixel size in this test.
TEST_F(ShellTest, HeadlessRunWritesTheLaunchScreenAndSnapshotsOnRequest) {
    auto root = ViewController::make();
    auto label = View::make<Label>(Rect{20, 100, 280, 30});
    label->setText("无界面运行");
    root->view()->addSubview(label);
    auto w = showRoot(root);

    ShellOptions options;
    options.snapshotDir = (dataRoot / "shots").string();
    options.runFor = 0.3;
    HeadlessShell shell(options);
    // Queued before run starts, so the signal is raised from the main queue once the run loop is
    // processing it.
    Queue::main().async([] { std::raise(SIGUSR1); });
    EXPECT_EQ(shell.run(), 0);

    auto launch = Image::decode(readFile(dataRoot / "shots" / "launch.png").value_or(""));
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->pixelWidth(), 640);
    EXPECT_EQ(launch->pixelHeight(), 1136);
    EXPECT_TRUE(std::filesystem::exists(dataRoot / "shots" / "request-0001.png"));
}

// With --headless, Shell::run must call the delegate's launch, active and terminate hooks in that
// order and apply --screen to the main screen. It must also write a launch picture of 750 by 1334
// pixels, the 375x667 points doubled by scale 2. --run-for 0 ends the run without waiting.
TEST_F(ShellTest, RunWithoutADisplayLaunchesTheAppHeadless) {
    struct Delegate : ApplicationDelegate {
        std::shared_ptr<Window> window;
        std::vector<std::string> events;
        bool didFinishLaunching(const nlohmann::json&) override {
            events.push_back("launch");
            window = View::make<Window>();
            window->setRootViewController(ViewController::make());
            window->makeKeyAndVisible();
            return true;
        }
        void applicationDidBecomeActive() override { events.push_back("active"); }
        void applicationWillTerminate() override { events.push_back("terminate"); }
    };
    auto delegate = std::make_shared<Delegate>();
    std::string shots = (dataRoot / "run").string();
    const char* args[] = {"velkor", "--headless", "--run-for", "0", "--snapshot", shots.c_str(), "--screen",
                          "375x667@2"};
    // Shell::run takes char**, so the const array of literals is cast for the call.
    int code = Shell::run(8, const_cast<char**>(args), [&] { return delegate; });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"launch", "active", "terminate"}));
    EXPECT_EQ(Screen::main().bounds(), (Rect{0, 0, 375, 667}));
    auto launch = Image::decode(readFile(dataRoot / "run" / "launch.png").value_or(""));
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->pixelWidth(), 750);
    EXPECT_EQ(launch->pixelHeight(), 1334);
}

// With no --snapshot, a headless run writes under kDefaultSnapshotDir relative to the working
// directory. The test therefore moves into dataRoot and restores the previous directory before
// checking anything.
TEST_F(ShellTest, AHeadlessRunWithoutASnapshotFolderWritesIntoTheDefaultOne) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dataRoot);
    const char* args[] = {"velkor", "--headless", "--run-for", "0"};
    int code = Shell::run(4, const_cast<char**>(args), [] { return std::make_shared<ApplicationDelegate>(); });
    std::filesystem::current_path(previous);
    EXPECT_EQ(code, 0);
    EXPECT_NE(Image::decode(readFile(dataRoot / ShellOptions::kDefaultSnapshotDir / "launch.png").value_or("")),
              nullptr);
}

// A left click at window pixel (x, y), as the window system sends it.
void click(const SdlLibrary& sdl, SdlShell& shell, int x, int y) {
    // Pushes a press and then a release at the same pixel, each tagged with the shell's window id
    // as a single left click.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = shell.windowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        // A failed assertion here only returns from this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_EQ(sdl.SDL_PushEvent(&e), 1) << sdl.SDL_GetError();
    }
}

class SdlShellTest : public ShellTest {
protected:
    // Skips every SDL test when no display is available, and does so after the base set-up so the
    // base tear-down still matches it.
    void SetUp() override {
        ShellTest::SetUp();
        if (!Shell::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    }
};

// The first pump must draw a frame, and once 20 pumps have let things settle, another pump with
// nothing changed must draw none. The click at pixel (320, 444) is the button's centre at scale 2,
// and the pressed button must cause a redraw.
TEST_F(SdlShellTest, MouseClickInTheWindowRunsTheButtonAction) {
    auto root = ViewController::make();
    auto button = View::make<Button>(Rect{60, 200, 200, 44});
    button->setTitle("点我");
    button->setBackgroundColor(Color::rgba(0.2f, 0.6f, 0.9f));
    int taps = 0;
    button->setAction([&] { ++taps; });
    root->view()->addSubview(button);
    auto w = showRoot(root);

    SdlShell shell;
    ASSERT_TRUE(shell.open());
    ASSERT_TRUE(shell.pumpOnce(0));
    EXPECT_GE(shell.framesDrawn(), 1);
    for (int i = 0; i < 20; ++i) shell.pumpOnce(0.01);  // the window system settles
    int settled = shell.framesDrawn();
    shell.pumpOnce(0.05);
    EXPECT_EQ(shell.framesDrawn(), settled) << "nothing changed: no redraw";

    // The button's centre (160, 222) in points is (320, 444) in pixels.
    const SdlLibrary* sdl = SdlLibrary::load();
    ASSERT_NE(sdl, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(*sdl, shell, 320, 444));
    // Stops as soon as the action runs, giving a slow machine up to about 2 seconds without
    // slowing a fast one.
    for (int i = 0; i < 100 && taps == 0; ++i) shell.pumpOnce(0.02);
    EXPECT_EQ(taps, 1);
    EXPECT_GT(shell.framesDrawn(), settled) << "the pressed button was drawn";
}

// A block posted to the main queue from another thread must wake a pump that would otherwise wait
// 60 seconds. The block runs inside pumpOnce on this thread, so ran is read after it was set.
TEST_F(SdlShellTest, BlockPostedFromAnotherThreadWakesTheWindow) {
    auto w = showRoot(ViewController::make());
    SdlShell shell;
    ASSERT_TRUE(shell.open());
    shell.pumpOnce(0);
    bool ran = false;
    std::thread poster([&] { Queue::main().async([&] { ran = true; }); });
    poster.join();
    // Unwoken, the pump would wait the whole minute; woken, it is back at
    // once, however busy the machine.
    auto start = std::chrono::steady_clock::now();
    shell.pumpOnce(60.0);
    EXPECT_TRUE(ran);
    // The 30-second bound is loose, so only a pump that sleeps its full timeout fails the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// An SDL_QUIT event must make run return 0, and once the shell has ended, pumpOnce returns false.
TEST_F(SdlShellTest, ClosingTheWindowEndsTheShell) {
    SdlShell shell;
    ASSERT_TRUE(shell.open());
    const SdlLibrary* sdl = SdlLibrary::load();
    ASSERT_NE(sdl, nullptr);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    sdl->SDL_PushEvent(&quit);
    EXPECT_EQ(shell.run(), 0);
    EXPECT_FALSE(shell.pumpOnce(0));
}

// With a 0.1-second interval and nothing else happening, each due snapshot must wake the pump.
// Each picture must have the screen's pixel width and show the background colour at its centre.
TEST_F(SdlShellTest, WithASnapshotFolderTheWindowWritesTheLaunchAndPeriodicPictures) {
    auto root = ViewController::make();
    root->view()->setBackgroundColor(Color::rgba(0.2f, 0.6f, 0.9f));
    auto w = showRoot(root);
    ShellOptions options;
    options.snapshotDir = (dataRoot / "shots").string();
    options.snapshotInterval = 0.1;
    SdlShell shell(options);
    ASSERT_TRUE(shell.open());
    const auto shots = dataRoot / "shots";
    const auto start = std::chrono::steady_clock::now();
    // Nothing else happens: the next picture due is what wakes the window.
    // Unwoken, each pump would wait its whole minute; the pictures come
    // every tenth of a second, so two of them take far less however busy
    // the machine.
    while (!std::filesystem::exists(shots / "every-0002.png") &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(150))
        ASSERT_TRUE(shell.pumpOnce(60.0));
    // The loop gives up after 150 seconds so a broken wake cannot hang the test, and this
    // 30-second check still fails it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    for (const char* name : {"launch.png", "every-0001.png", "every-0002.png"}) {
        SCOPED_TRACE(name);
        auto bytes = readFile(shots / name);
        ASSERT_TRUE(bytes);
        auto image = Image::decode(*bytes, 1);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), Screen::main().pixelWidth());
        Color c = image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2);
        EXPECT_NEAR(c.blue, 0.9f, 0.02f);
        EXPECT_NEAR(c.red, 0.2f, 0.02f);
    }
}

// ownPagesSurfacesMade must not change while snapshots are written, so snapshots must come from
// the picture the window already shows. The written file, that shown picture and a fresh
// ScreenCapture::capture must all encode to identical PNG bytes.
TEST_F(SdlShellTest, SnapshotsAreEncodedFromWhatTheWindowShowsWithoutDrawingTheScreenAgain) {
    auto root = ViewController::make();
    root->view()->setBackgroundColor(Color::rgba(0.9f, 0.3f, 0.1f));
    auto label = View::make<Label>(Rect{20, 120, 280, 40});
    label->setText("窗口里的画面");
    root->view()->addSubview(label);
    auto w = showRoot(root);
    ShellOptions options;
    options.snapshotDir = (dataRoot / "shots").string();
    options.snapshotInterval = 0.05;
    SdlShell shell(options);
    ASSERT_TRUE(shell.open());
    ASSERT_TRUE(shell.pumpOnce(0));
    ASSERT_GE(shell.framesDrawn(), 1);
    const auto shots = dataRoot / "shots";
    const std::size_t canvasesBefore = PixelMemory::ownPagesSurfacesMade();
    const auto start = std::chrono::steady_clock::now();
    while (!std::filesystem::exists(shots / "every-0002.png") &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        ASSERT_TRUE(shell.pumpOnce(60.0));
    EXPECT_EQ(PixelMemory::ownPagesSurfacesMade(), canvasesBefore) << "a snapshot drew the screen into a canvas of its own";

    // The picture written is the window's, pixel for pixel, and the same as
    // the screen drawn afresh.
    auto shown = shell.shownPicture();
    ASSERT_NE(shown, nullptr);
    auto written = Image::decode(readFile(shots / "every-0002.png").value_or(""), 1);
    ASSERT_NE(written, nullptr);
    auto drawn = ScreenCapture::capture();
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(written->pixelWidth(), shown->pixelWidth());
    ASSERT_EQ(written->pixelHeight(), shown->pixelHeight());
    EXPECT_EQ(written->pngData(), shown->pngData());
    EXPECT_EQ(drawn->pngData(), shown->pngData());
    // A pixel near the bottom-left corner lies below the label, so it shows the background's red.
    EXPECT_NEAR(written->pixel(4, written->pixelHeight() - 4).red, 0.9f, 0.02f);
}

// The window's own pixel at (x, y) in window pixels.
Color windowPixel(const SdlLibrary& sdl, SdlShell& shell, int x, int y) {
    // Returns clear when there is no surface or the point lies outside it. Otherwise it copies
    // four bytes from the pixel's start and takes each channel by the format's mask and shift,
    // dividing by 255 as for 8-bit channels; alpha is not read.
    SDL_Surface* surface = sdl.SDL_GetWindowSurface(shell.window());
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return Color::clear();
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
    Uint32 p = 0;
    std::memcpy(&p, row + size_t(x) * surface->format->BytesPerPixel, sizeof p);
    const SDL_PixelFormat* f = surface->format;
    auto channel = [p](Uint32 mask, Uint8 shift) { return float((p & mask) >> shift) / 255.0f; };
    return Color::rgba(channel(f->Rmask, f->Rshift), channel(f->Gmask, f->Gshift), channel(f->Bmask, f->Bshift));
}

// The window is shrunk to half the screen's pixel size and the brightness set to 0.5. The shown
// background's red of 0.2 must then appear as 0.1 and its blue of 0.8 as 0.4, and the white button
// as 0.5. The picture kept for snapshots stays undimmed, and a click at the button's place in the
// half-size window must still hit it.
TEST_F(SdlShellTest, ASmallerWindowShowsTheWholeScreenDimmedByItsBrightnessAndTakesClicksWhereItShowsThem) {
    auto root = ViewController::make();
    root->view()->setBackgroundColor(Color::rgba(0.2f, 0.6f, 0.8f));
    auto button = View::make<Button>(Rect{60, 200, 200, 44});
    button->setTitle("点我");
    button->setBackgroundColor(Color::rgba(1, 1, 1));
    int taps = 0;
    button->setAction([&] { ++taps; });
    root->view()->addSubview(button);
    auto w = showRoot(root);
    const SdlLibrary* sdl = SdlLibrary::load();
    ASSERT_NE(sdl, nullptr);
    SdlShell shell;
    ASSERT_TRUE(shell.open());
    // Half the screen's width and height: the picture is shown at half size.
    const int width = Screen::main().pixelWidth() / 2, height = Screen::main().pixelHeight() / 2;
    sdl->SDL_SetWindowSize(shell.window(), width, height);
    Device::current().setBrightness(0.5);
    // Waits up to 50 pumps, and at least 11, for the window surface to take the new size.
    for (int i = 0; i < 50; ++i) {
        shell.pumpOnce(0.01);
        SDL_Surface* surface = sdl->SDL_GetWindowSurface(shell.window());
        if (surface && surface->w == width && surface->h == height && i > 10) break;
    }
    SDL_Surface* surface = sdl->SDL_GetWindowSurface(shell.window());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, width) << "the window manager kept the window's size";
    // Forces a redraw so the next pump's frame reflects the settled size and brightness.
    View::markNeedsDisplay();
    shell.pumpOnce(0);

    // The background, halved by the brightness, in a corner of the window.
    Color corner = windowPixel(*sdl, shell, 4, height - 4);
    EXPECT_NEAR(corner.red, 0.1f, 0.02f);
    EXPECT_NEAR(corner.blue, 0.4f, 0.02f);
    // The button's centre (160, 222) points is (160, 222) window pixels at half size: white, dimmed.
    Color middle = windowPixel(*sdl, shell, 100, 222);
    EXPECT_NEAR(middle.red, 0.5f, 0.03f);
    // What the snapshots see is not dimmed.
    EXPECT_NEAR(shell.shownPicture()->pixel(8, Screen::main().pixelHeight() - 8).red, 0.2f, 0.02f);

    ASSERT_NO_FATAL_FAILURE(click(*sdl, shell, 160, 222));
    for (int i = 0; i < 100 && taps == 0; ++i) shell.pumpOnce(0.02);
    EXPECT_EQ(taps, 1) << "the click at the button's place in the smaller window missed it";
}

// The window must stay hidden until its first frame is drawn and then show holding that frame, so
// a corner pixel already has the background colour.
TEST_F(SdlShellTest, TheWindowShowsOnlyOnceItsFirstFrameIsInIt) {
    auto root = ViewController::make();
    root->view()->setBackgroundColor(Color::rgba(0.2f, 0.6f, 0.9f));
    auto w = showRoot(root);
    const SdlLibrary* sdl = SdlLibrary::load();
    ASSERT_NE(sdl, nullptr);
    SdlShell shell;
    ASSERT_TRUE(shell.open());
    EXPECT_EQ(shell.framesDrawn(), 0);
    EXPECT_TRUE(sdl->SDL_GetWindowFlags(shell.window()) & SDL_WINDOW_HIDDEN) << "shown before anything was drawn";

    ASSERT_TRUE(shell.pumpOnce(0));
    ASSERT_GE(shell.framesDrawn(), 1);
    EXPECT_TRUE(sdl->SDL_GetWindowFlags(shell.window()) & SDL_WINDOW_SHOWN);
    // What the window holds as it shows is the frame.
    const Color corner = windowPixel(*sdl, shell, 8, Screen::main().pixelHeight() - 8);
    EXPECT_NEAR(corner.red, 0.2f, 0.02f);
    EXPECT_NEAR(corner.blue, 0.9f, 0.02f);
}

} // namespace
} // namespace vk::test
