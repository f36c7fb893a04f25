// A bill page with 10,000 rows loaded. Targets: a frame of the page
// scrolled to the middle under 2 ms once the text layouts of the rows in
// view are cached; appending a page of 20 rows (the reply taken, the list
// reloaded and laid out) under 1 ms.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "PaintCheck.h"
#include "earn/DetailedListView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "widgets/QVRefreshTableView.h"

namespace {

using namespace vk;

constexpr int kFirstPageRows = 10000;
constexpr int kPageRows = 20;

// A bill page whose service answers at once from memory: page 1 holds
// 10,000 rows, every later page 20.
class MemoryBillPage : public DetailedListView {
public:
    static std::shared_ptr<MemoryBillPage> create(const Rect& frame) {
        auto page = View::make<MemoryBillPage>(frame);
        page->start();
        return page;
    }
    explicit MemoryBillPage(const Rect& frame) : DetailedListView(frame) {}

protected:
    std::shared_ptr<HttpTask> send(std::int64_t page, PageHandler success, FailureHandler) override {
        Page reply{page, 1000000, {}};
        const int count = page == 1 ? kFirstPageRows : kPageRows;
        reply.lines.reserve(count);
        for (int i = 0; i < count; ++i) {
            const int n = static_cast<int>((page - 1) * kPageRows) + i;
            reply.lines.push_back({"浏览广告 第" + std::to_string(n + 1) + "条", 0.05 * (n % 40),
                                   "2024-05-" + std::to_string(10 + n % 20) + " 08:" + std::to_string(10 + n % 50) +
                                       ":00"});
        }
        success(std::move(reply));
        return nullptr;  // answered at once: nothing on its way
    }
};

// The balance screen's frame around the page: 320 x 568 at scale 2, the
// page where the screen puts it.
struct Screen {
    std::shared_ptr<View> root = View::make(Rect{0, 0, 320, 568});
    std::shared_ptr<MemoryBillPage> page;

    Screen() {
        root->setBackgroundColor(Color::white(0.96f));
        auto bar = View::make(Rect{0, 0, 320, 64});
        bar->setBackgroundColor(Color::rgba(0x28 / 255.f, 0xa0 / 255.f, 0xec / 255.f));
        root->addSubview(bar);
        page = MemoryBillPage::create(Rect{0, 308, 320, 260});
        root->addSubview(page);
        root->layoutIfNeeded();
    }
};

void BM_BillPageFrameScrolledToTheMiddle(benchmark::State& state) {
    Screen screen;
    QVRefreshTableView& table = screen.page->tableView();
    if (screen.page->lines().size() != kFirstPageRows) state.SkipWithError("the rows did not load");
    table.setContentOffset({0, table.maximumContentOffset().y / 2});
    std::vector<View*> windows{screen.root.get()};
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(buffer);
    Renderer::renderInto(cr, windows, 2);  // lays out the rows in view and fills the caches
    for (auto _ : state) {
        Renderer::renderInto(cr, windows, 2);
        cairo_surface_flush(buffer);
        benchmark::ClobberMemory();
    }
    vk::bench::requirePainted(state, buffer);
    cairo_destroy(cr);
    cairo_surface_destroy(buffer);
}
BENCHMARK(BM_BillPageFrameScrolledToTheMiddle)->Unit(benchmark::kMillisecond);

void BM_AppendAPageOf20RowsTo10000(benchmark::State& state) {
    Screen screen;
    DetailedListView& page = *screen.page;
    QVRefreshTableView& table = page.tableView();
    table.setContentOffset({0, table.maximumContentOffset().y / 2});
    for (auto _ : state) {
        if (page.lines().size() >= kFirstPageRows + 50 * kPageRows) {
            state.PauseTiming();
            page.refresh();  // back to 10,000 rows
            table.layoutIfNeeded();
            state.ResumeTiming();
        }
        page.loadMore();
        table.layoutIfNeeded();
        benchmark::DoNotOptimize(page.lines().data());
    }
    if (page.lines().size() < kFirstPageRows) state.SkipWithError("the rows did not load");
}
BENCHMARK(BM_AppendAPageOf20RowsTo10000)->Unit(benchmark::kMicrosecond);

} // namespace
