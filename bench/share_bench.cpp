// The share tab's costs, 320 x 568 points at scale 2:
//   - the QR picture of an invitation address, made and drawn at screen
//     scale (a new address each time, as after a login). Target: under 5 ms.
//   - one frame of the logged-in share tab in its tab bar: talk-time header,
//     rules banner, five share buttons, invite code and QR code. Target:
//     under 2 ms a frame.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "PaintCheck.h"
#include "app/AppAppearance.h"
#include "model/UserGlobal.h"
#include "model/UserModel.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/device/Device.h"
#include "platform/render/Image.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "share/QRImageView.h"
#include "share/ShareNaviController.h"
#include "share/ShareViewController.h"

namespace {

using namespace vk;

constexpr Size kScreen{320, 568};
constexpr double kScale = 2;

// A phone of the bench's screen; the service on a closed loopback port (the
// tab's rules request goes nowhere, its reply is never waited for).
struct World {
    World() {
        clock = std::make_shared<ManualClock>();
        Clock::install(clock);
        RunLoop::main().adoptCurrentThread();
        root = std::filesystem::temp_directory_path() / ("velkor-share-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        AppPaths::install(root);
        Settings::install(nlohmann::json{{"service", {{"host", "127.0.0.1"}, {"port", 1}, {"scheme", "http"}}},
                                         {"reachability", {{"probeHost", "127.0.0.1"}}},
                                         {"merchant", {{"defaultCode", "S22"}}}});
        DeviceProfile profile;
        profile.model = "iPhone7,1";
        profile.screenSize = kScreen;
        profile.screenScale = kScale;
        Device::configure(profile);
        Application::shared().resetForTesting();
        AppAppearance::apply();
    }
    ~World() {
        UserGlobal::sharedUserGlobal().reset();
        Application::shared().resetForTesting();
        RunLoop::main().reset();
        Settings::install(nullptr);
        Clock::install(std::make_shared<RealClock>());
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::shared_ptr<ManualClock> clock;
    std::filesystem::path root;
};

UserModel sampleUser(std::int64_t id) {
    UserModel user;
    user.userId = id;
    user.ConsumerNo = "13800000001";
    user.SellerID = 22;
    user.SellerName = "Velkor体验店";
    user.SMinute = "120分钟";
    user.ShopURL = "http://127.0.0.1:1/h5/mall";
    return user;
}

void BM_InvitationQrMadeAndDrawn(benchmark::State& state) {
    World world;
    auto view = View::make<QRImageView>(Rect{0, 0, 150, 150});
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 300);
    cairo_t* cr = cairo_create(buffer);
    std::vector<View*> windows{view.get()};
    std::int64_t id = 1000;
    for (auto _ : state) {
        view->setUrlStr("http://127.0.0.1:10080/h5/fx/?UserID=" + std::to_string(++id));
        Renderer::renderInto(cr, windows, kScale);
        cairo_surface_flush(buffer);
        benchmark::ClobberMemory();
    }
    if (!view->image()) state.SkipWithError("no QR picture was made");
    vk::bench::requirePainted(state, buffer);
    cairo_destroy(cr);
    cairo_surface_destroy(buffer);
}
BENCHMARK(BM_InvitationQrMadeAndDrawn)->Unit(benchmark::kMillisecond);

void BM_ShareTabFrameLoggedIn(benchmark::State& state) {
    World world;
    UserGlobal::sharedUserGlobal().setUserModel(sampleUser(1001));
    auto navigation = ViewController::make<ShareNaviController>();
    auto tabs = ViewController::make<TabBarController>();
    tabs->setViewControllers({navigation});
    auto window = View::make<Window>();
    window->setBackgroundColor(Color::whiteColor());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();

    std::vector<View*> windows{window.get()};
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kScreen.width * kScale),
                                                         int(kScreen.height * kScale));
    cairo_t* cr = cairo_create(buffer);
    Renderer::renderInto(cr, windows, kScale);  // lays out and fills the caches
    for (auto _ : state) {
        Renderer::renderInto(cr, windows, kScale);
        cairo_surface_flush(buffer);
        benchmark::ClobberMemory();
    }
    vk::bench::requirePainted(state, buffer);
    cairo_destroy(cr);
    cairo_surface_destroy(buffer);
    window->setHidden(true);
}
BENCHMARK(BM_ShareTabFrameLoggedIn)->Unit(benchmark::kMillisecond);

} // namespace
