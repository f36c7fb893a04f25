// One frame of the earning hub while its ad banner slides: the summary
// header, a sliding banner of picture ads, two ad slots and the menu, 320 x
// 568 points at scale 2, each frame at a new moment of the slide.
// Target: under 2 ms a frame.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>

#include "PaintCheck.h"
#include "earn/UserInfoDetailedView.h"
#include "platform/core/Clock.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "widgets/ADScrollView.h"
#include "widgets/UIButtonVertical.h"

namespace {

using namespace vk;

const Color kAdColors[] = {Color::rgba(0.16f, 0.63f, 0.93f), Color::rgba(1.0f, 0.54f, 0.0f),
                           Color::rgba(0.3f, 0.69f, 0.31f)};

void BM_EarningHubFrameWhileTheBannerSlides(benchmark::State& state) {
    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    // Pictures arrive at once, as from the memory cache.
    auto previous = ImageView::setRemoteLoader([](const std::string& address, auto done) {
        done(Image::solid(kAdColors[address.back() % 3], {320, 150}, 2));
    });

    auto root = View::make(Rect{0, 0, 320, 568});
    root->setBackgroundColor(Color::rgba(0.937f, 0.937f, 0.957f));
    auto bar = View::make(Rect{0, 0, 320, 64});
    bar->setBackgroundColor(Color::rgba(0x28 / 255.f, 0xa0 / 255.f, 0xec / 255.f));
    root->addSubview(bar);
    auto header = View::make<UserInfoDetailedView>(Rect{0, 64, 320, 50});
    root->addSubview(header);

    std::vector<ADViewModel> items(3);
    for (size_t i = 0; i < items.size(); ++i) items[i].imageUrl = "http://ads/" + std::to_string(i);
    auto banner = ADScrollView::make(Rect{0, 119, 320, 150}, 0, items);
    root->addSubview(banner);
    for (int slot = 0; slot < 2; ++slot) {
        auto picture = View::make<ImageView>(Rect{0, 274 + slot * 70.0, 320, 70});
        picture->setImage(Image::solid(kAdColors[slot], {320, 70}, 2));
        root->addSubview(picture);
    }
    auto menu = View::make(Rect{0, 439, 320, 80});
    menu->setBackgroundColor(Color::whiteColor());
    const char* titles[] = {"任务赚", "摇一摇", "抽奖", "签到", "商家入口"};
    const char* images[] = {"vlk_game", "vlk_shake", "vlk_lucky draw", "vlk_sign", "vlk_merchants"};
    for (int i = 0; i < 5; ++i) {
        auto button = View::make<UIButtonVertical>(Rect{i * 64.0, 3, 64, 65});
        button->setImage(Image::named(images[i]));
        button->setTitle(titles[i]);
        menu->addSubview(button);
    }
    root->addSubview(menu);

    std::vector<View*> windows{root.get()};
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(buffer);
    Renderer::renderInto(cr, windows, 2);  // lays out and fills the caches
    int frame = 0;
    for (auto _ : state) {
        // A new slide every 20 frames; each frame 1/60 s further into it.
        if (frame % 20 == 0) banner->animationTimerDidFired();
        clock->set(clock->now() + 1.0 / 60);
        ++frame;
        Renderer::renderInto(cr, windows, 2);
        cairo_surface_flush(buffer);
        benchmark::ClobberMemory();
    }
    vk::bench::requirePainted(state, buffer);
    cairo_destroy(cr);
    cairo_surface_destroy(buffer);
    ImageView::setRemoteLoader(previous);
    Clock::install(std::make_shared<RealClock>());
}
BENCHMARK(BM_EarningHubFrameWhileTheBannerSlides)->Unit(benchmark::kMillisecond);

} // namespace
