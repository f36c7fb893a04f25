// One frame of a busy screen: 320 x 568 points at scale 2 with 40 labels
// and 10 images. Target: at most 2 ms a frame once the text layouts are
// cached (the labels do not change between frames).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

#include "PaintCheck.h"
#include "platform/render/Image.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"

namespace {

using namespace vk;

// Channels are written as byte values divided by 255 so that each falls between 0 and 1.
constexpr Color kPrimary = Color::rgba(0x28 / 255.f, 0xa0 / 255.f, 0xec / 255.f);

// The bar (0 to 64), the list (64 to 519) and the tab strip (519 to 568) stack with no gap or
// overlap to fill the 568-point root.
std::shared_ptr<View> makeScreen() {
    auto root = View::make(Rect{0, 0, 320, 568});
    root->setBackgroundColor(Color::white(0.94f));
    auto bar = View::make(Rect{0, 0, 320, 64});
    bar->setBackgroundColor(kPrimary);
    root->addSubview(bar);

    auto list = View::make(Rect{0, 64, 320, 455});
    list->setClipsToBounds(true);
    root->addSubview(list);
    const char* titles[] = {"拨号盘", "剩余话费: 120分钟", "Velkor专线", "每日签到送话费", "分享给小伙伴们",
                            "赏金充值", "支付宝充值", "Call history", "摇一摇", "商家入口"};
    // Twenty rows of 22 points, all on screen: two labels in each, an icon
    // in the first ten.
    for (int row = 0; row < 20; ++row) {
        // Rows 0 to 19 start at 0 to 418 and the last ends at 440, inside the list's 455 points,
        // so clipping hides no row.
        auto cell = View::make(Rect{0, row * 22.0, 320, 22});
        cell->setBackgroundColor(Color::whiteColor());
        cell->setBorder(0.5, Color::white(0.85f));
        auto title = View::make<Label>(Rect{34, 2, 130, 18});
        title->setText(titles[row % 10]);
        title->setFont(Font::system(14));
        auto detail = View::make<Label>(Rect{168, 3, 146, 16});
        detail->setText("01-05 09:00 通话 " + std::to_string(row + 1) + " 分钟");
        detail->setFont(Font::system(11));
        detail->setTextColor(Color::gray());
        detail->setAlignment(TextAlignment::Right);
        cell->addSubview(title);
        cell->addSubview(detail);
        if (row < 10) {
            auto icon = View::make<ImageView>(Rect{8, 2, 18, 18});
            // Odd rows take "vlk_icon" and even rows "avatar", so the ten icons alternate between
            // the two images.
            icon->setImage(Image::named(row % 2 ? "vlk_icon" : "avatar"));
            cell->addSubview(icon);
        }
        list->addSubview(cell);
    }
    auto tabs = View::make(Rect{0, 519, 320, 49});
    tabs->setBackgroundColor(Color::white(0.98f));
    root->addSubview(tabs);
    return root;
}

void BM_RenderFrame(benchmark::State& state) {
    auto screen = makeScreen();
    std::vector<View*> windows{screen.get()};
    // 640 x 1136 pixels is the 320 x 568 screen at scale 2.
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(buffer);
    Renderer::renderInto(cr, windows, 2);  // the first frame lays out and fills the caches
    for (auto _ : state) {
        Renderer::renderInto(cr, windows, 2);
        // Flushing finishes cairo's pending drawing into the buffer, and ClobberMemory keeps the
        // compiler from dropping the frame's writes.
        cairo_surface_flush(buffer);
        benchmark::ClobberMemory();
    }
    // The buffer is checked once, after the timed frames.
    vk::bench::requirePainted(state, buffer);
    cairo_destroy(cr);
    cairo_surface_destroy(buffer);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_RenderViewToImage(benchmark::State& state) {
    auto screen = makeScreen();
    // This untimed first render lays out and fills the caches, as in BM_RenderFrame.
    Renderer::renderView(*screen, 2);
    for (auto _ : state) benchmark::DoNotOptimize(Renderer::renderView(*screen, 2));
}
BENCHMARK(BM_RenderViewToImage)->Unit(benchmark::kMillisecond);

void BM_TextLayoutUncached(benchmark::State& state) {
    TextStyle style;
    style.font = Font::system(15);
    int i = 0;
    for (auto _ : state) {
        // The cache is emptied on every pass, and the changing number changes the text too, so
        // each make lays the text out afresh.
        TextLayout::clearCache();
        benchmark::DoNotOptimize(TextLayout::make("剩余话费: " + std::to_string(i++) + "分钟", style, 180));
    }
}
BENCHMARK(BM_TextLayoutUncached)->Unit(benchmark::kMicrosecond);

} // namespace
