// A typical service page (heading, Chinese paragraphs, a styled box, a list,
// a table) laid out at 320 points and drawn at scale 2. Target: layout
// under 5 ms and one frame under 8 ms once the text layouts are cached.
//
// A frame of a fixed 320 x 504 web view costs what shows: the same view on a
// page with 100 times that content, at its top and in its middle. Target:
// the long page's frame within 1.5 times the short page's.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <litehtml/litehtml.h>

#include <cmath>
#include <string>

#include "PaintCheck.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Painter.h"
#include "platform/ui/Renderer.h"
#include "platform/web/WebDocumentContainer.h"
#include "platform/web/WebStyleSheet.h"
#include "platform/web/WebView.h"

namespace {

using namespace vk;

// The heading, paragraphs, box, list and table of the page.
std::string typicalContent() {
    std::string html = "<h1>赚赏金任务</h1>";
    for (int i = 0; i < 12; ++i)
        html += "<p>完成下面的任务就能获得赏金。每天签到、摇一摇、浏览广告都会增加你的余额，"
                "邀请好友还能得到额外奖励。Invite friends to earn more.</p>";
    html += "<div class='box'>今日已完成 <b>3</b> 个任务，再完成 2 个可得 <b>0.50 元</b>。</div><ul>";
    for (int i = 0; i < 10; ++i) html += "<li><a href='/h5/task?id=" + std::to_string(i) + "'>任务 " + std::to_string(i) + "</a></li>";
    html += "</ul><table>";
    for (int i = 0; i < 10; ++i) html += "<tr><td>2024-05-0" + std::to_string(i % 9 + 1) + "</td><td>签到奖励</td><td>+0.10</td></tr>";
    return html + "</table>";
}

// The page with its content `copies` times over.
std::string typicalPage(int copies = 1) {
    std::string html = R"(<html><head><title>每日任务</title><style>
body { margin: 0; padding: 12px; font-size: 15px; color: #222; }
h1 { font-size: 22px; color: #28a0ec; }
.box { background: #fff3c4; border: 2px solid #e8a317; border-radius: 6px; padding: 10px; }
td { border-bottom: 1px solid #ddd; padding: 4px; }
</style></head><body>)";
    for (int copy = 0; copy < copies; ++copy) html += typicalContent();
    return html + "</body></html>";
}

litehtml::context& context() {
    static litehtml::context* c = [] {
        auto* made = new litehtml::context;
        made->load_master_stylesheet(WebStyleSheet::defaultCss());
        return made;
    }();
    return *c;
}

void BM_WebLayout(benchmark::State& state) {
    const std::string html = typicalPage();
    WebDocumentContainer container("http://127.0.0.1/h5/rw", {});
    container.setViewport({320, 504});
    for (auto _ : state) {
        auto document = litehtml::document::createFromUTF8(html.c_str(), &container, &context());
        document->render(320);
        benchmark::DoNotOptimize(document->height());
    }
}
BENCHMARK(BM_WebLayout)->Unit(benchmark::kMillisecond);

void BM_WebDrawFrame(benchmark::State& state) {
    const std::string html = typicalPage();
    WebDocumentContainer container("http://127.0.0.1/h5/rw", {});
    container.setViewport({320, 504});
    auto document = litehtml::document::createFromUTF8(html.c_str(), &container, &context());
    document->render(320);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1008);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    Painter painter(cr);
    for (auto _ : state) {
        painter.fillRect({0, 0, 320, 504}, Color::whiteColor());
        container.draw(*document, painter, {0, 0, 320, 504});
        cairo_surface_flush(surface);
    }
    vk::bench::requirePainted(state, surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_WebDrawFrame)->Unit(benchmark::kMillisecond);

// One frame of a 320 x 504 web view at scale 2 showing the page with its
// content `copies` times over, scrolled to its top (middle 0) or middle.
void BM_WebViewFrame(benchmark::State& state) {
    const int copies = int(state.range(0));
    const bool middle = state.range(1) != 0;
    auto web = View::make<WebView>(Rect{0, 0, 320, 504});
    web->loadHTMLString(typicalPage(copies), "http://127.0.0.1/h5/rw");
    if (!RunLoop::main().runUntil([&] { return !web->isLoading(); }, 60)) {
        state.SkipWithError("the page did not load");
        return;
    }
    if (middle) web->setContentOffset({0, std::floor((web->contentSize().height - 504) / 2)});
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1008);
    cairo_t* cr = cairo_create(surface);
    Renderer::renderInto(cr, *web, 2);  // lays out and fills the caches
    for (auto _ : state) {
        Renderer::renderInto(cr, *web, 2);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    state.counters["page_height"] = web->contentSize().height;
    vk::bench::requirePainted(state, surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_WebViewFrame)
    ->ArgNames({"copies", "middle"})
    ->Args({1, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond);

// The cost a page's length may have, once for each width: the view laid out
// at a new width and its first frame there (which records what the page
// draws). No target; it shows what a resize of a long page costs.
void BM_WebViewResizeAndFrame(benchmark::State& state) {
    const int copies = int(state.range(0));
    auto web = View::make<WebView>(Rect{0, 0, 320, 504});
    web->loadHTMLString(typicalPage(copies), "http://127.0.0.1/h5/rw");
    if (!RunLoop::main().runUntil([&] { return !web->isLoading(); }, 60)) {
        state.SkipWithError("the page did not load");
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1008);
    cairo_t* cr = cairo_create(surface);
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        web->setFrame({0, 0, narrow ? 319.0 : 320.0, 504});
        Renderer::renderInto(cr, *web, 2);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    vk::bench::requirePainted(state, surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_WebViewResizeAndFrame)->ArgName("copies")->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
