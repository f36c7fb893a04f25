// The app's window at launch as the X server shows it: from the moment the
// window is there it shows the white launch background and then the app's
// first frame, never an empty (black) window, on a first launch and on a
// launch that waits for the launch picture an earlier run stored. The
// window is read straight from the display. Runs where a display is.

#include <cairo.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "platform/render/Image.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vk::test {
namespace {

using namespace window;

// A window that goes away between two requests is no reason to end the test.
int ignoreErrors(::Display*, XErrorEvent*) { return 0; }

// The process id a top-level window carries (SDL sets it), or 0.
unsigned long pidOf(::Display* x, ::Window w, Atom pidAtom) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(x, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return pid;
}

// The window's pixels as the server has them, as an image.
std::shared_ptr<Image> capture(::Display* x, ::Window w, int width, int height) {
    XImage* shot = XGetImage(x, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!shot) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + std::ptrdiff_t(y) * stride);
        for (int px = 0; px < width; ++px) {
            const unsigned long p = XGetPixel(shot, px, y);
            auto channel = [p](unsigned long mask) {
                if (!mask) return 0u;
                int shift = 0;
                while (!((mask >> shift) & 1)) ++shift;
                return unsigned(((p & mask) >> shift) * 255 / (mask >> shift));
            };
            row[px] = 0xff000000u | (channel(shot->red_mask) << 16) | (channel(shot->green_mask) << 8) | channel(shot->blue_mask);
        }
    }
    XDestroyImage(shot);
    cairo_surface_mark_dirty(surface);
    return Image::fromSurface(surface, 1);
}

// The share of the picture whose colour `holds` is true for.
double shareOf(const Image& image, const std::function<bool(Color)>& holds) {
    int matching = 0, all = 0;
    for (int y = 0; y < image.pixelHeight(); y += 4)
        for (int px = 0; px < image.pixelWidth(); px += 4) {
            ++all;
            if (holds(image.pixel(px, y))) ++matching;
        }
    return all ? double(matching) / all : 0;
}
bool isBlack(Color c) { return c.red < 0.05f && c.green < 0.05f && c.blue < 0.05f; }
bool isWhite(Color c) { return c.red > 0.99f && c.green > 0.99f && c.blue > 0.99f; }

// What a top-level window of the process shows from the moment it is
// viewable: every picture read, in order, up to the first that is not all
// white (the launch background), or for `limit` seconds.
std::vector<std::shared_ptr<Image>> firstPicturesOf(::Display* x, pid_t pid, double limit) {
    std::vector<std::shared_ptr<Image>> pictures;
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    const ::Window root = DefaultRootWindow(x);
    const auto end = Steady::now() + std::chrono::duration<double>(limit);
    ::Window shown = 0;
    int width = 0, height = 0;
    while (!shown && Steady::now() < end) {
        ::Window rootReturn = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x, root, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !shown; ++i) {
                XWindowAttributes attributes{};
                if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable) continue;
                if (pidOf(x, children[i], pidAtom) != static_cast<unsigned long>(pid)) continue;
                shown = children[i];
                width = attributes.width;
                height = attributes.height;
            }
            if (children) XFree(children);
        }
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (shown && Steady::now() < end) {
        auto picture = capture(x, shown, width, height);
        if (!picture) break;
        pictures.push_back(picture);
        if (shareOf(*picture, isWhite) < 1) break;
    }
    return pictures;
}

const Color kLaunchPictureColor = Color::rgba(0.95f, 0.55f, 0.1f);

class WindowLaunchTest : public WindowTest {};

TEST_F(WindowLaunchTest, TheFirstPictureTheWindowShowsIsTheAppsFirstFrameNotABlackWindow) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    ::Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XSetErrorHandler(ignoreErrors);
    replyToLaunch(appService);
    // The first launch stores this launch picture; the next one waits for it.
    appService.file("/pic/launch.png", Image::solid(kLaunchPictureColor, {320, 568}, 2)->pngData(), "image/png");
    appService.reply("WelcomePic", {{"result", 1}, {"Pic", appService.baseUrl() + "/pic/launch.png"}, {"URL", ""}});
    std::filesystem::create_directories(appData);
    const auto settingsFile = dataRoot / "settings.json";
    std::ofstream(settingsFile) << appSettings(appService).dump(2);

    struct Launch {
        const char* name;
        bool showsLaunchPicture;
    };
    for (const Launch& launch : {Launch{"first launch", false}, Launch{"with the stored launch picture", true}}) {
        SCOPED_TRACE(launch.name);
        appService.clearRequests();
        ASSERT_TRUE(app.start(settingsFile, shots));
        const auto pictures = firstPicturesOf(x, app.pid(), 60);
        ASSERT_FALSE(pictures.empty()) << "the window never showed";
        for (size_t i = 0; i < pictures.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_LT(shareOf(*pictures[i], isBlack), 0.5) << "the window showed black";
            if (i + 1 < pictures.size()) {
                EXPECT_EQ(shareOf(*pictures[i], isWhite), 1) << "before its first frame the window is white";
            }
        }
        const auto& first = pictures.back();  // the first frame
        ASSERT_LT(shareOf(*first, isWhite), 1) << "no frame came into the window";
        std::filesystem::create_directories(UiDriver::galleryDir());
        const std::string name = launch.showsLaunchPicture ? "launch_picture" : "first_launch";
        EXPECT_TRUE(first->writePng((UiDriver::galleryDir() / ("window_first_frame_" + name + ".png")).string()));
        if (launch.showsLaunchPicture) {
            const Color middle = first->pixel(first->pixelWidth() / 2, first->pixelHeight() / 2);
            EXPECT_NEAR(middle.red, kLaunchPictureColor.red, 0.05f);
            EXPECT_NEAR(middle.blue, kLaunchPictureColor.blue, 0.05f);
        } else {
            // The launch stores the picture for the next one.
            ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("WelcomePic").empty(); }, 30));
            settledSnapshot(shots);
        }
        EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
    }
    XCloseDisplay(x);
}

} // namespace
} // namespace vk::test
