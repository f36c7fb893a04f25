// Pages within the web view's 256 KB page limit whose layout would cost far
// more than their size, each loaded into a 320 x 504 web view as the app
// loads a page (the page bounded, its style sheets fetched, parsed and laid
// out and its first frame drawn), beside their floor: a plain page of paragraphs of the same size.
//
// Target: every page shown within 1 s and within 100 MB of memory (the
// counter growth_MB: the peak resident memory of the load above the memory
// before it); the floor's figures for comparison.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Renderer.h"
#include "platform/web/WebView.h"
#include "support/CostlyPages.h"
#include "support/PeakMemory.h"
#include "support/WebTestSupport.h"

namespace {

using namespace vk;

using vk::test::statusMb;

// The style sheets' server: one sheet of 8 MB, at as many addresses as asked.
test::StyleSheetSite& sheetSite() {
    static auto* site = new test::StyleSheetSite;
    return *site;
}

std::string pageOf(int kind) {
    switch (kind) {
    case 0: return test::plainPage();
    case 1: return test::nestedTablesPage(20);
    case 2: return test::nestedBorderedSpansPage(500, 2000);
    case 3: return test::cyclingNestingPage();
    case 4: return test::hugeSpansPage();
    case 5: return test::wideSpanRowsPage();
    case 6: return test::manyElementsPage();
    case 8: return test::manyElementsPage(250 * 1024, "<i>x</i>");
    case 9: return test::manyElementsPage(250 * 1024, "a ");
    default: {
        std::vector<std::string> sheets;
        for (int i = 1; i <= 16; ++i) sheets.push_back("/big/" + std::to_string(i) + ".css");
        return test::linkingPage(sheets);
    }
    }
}

// kind: 0 the floor (250 KB of paragraphs), 1 20 nested tables, 2 500
// nested bordered spans around 2,000 words, 3 240 KB of div, span and
// table nested in turn, 4 a cell spanning a million columns and rows, 5
// 250 KB of rows spanning 1,000 columns, 6 250 KB of elements, 7 sixteen
// linked style sheets of 8 MB, 8 250 KB of inline elements side by side,
// 9 250 KB of one-letter words (a floor of its own: the most words a page
// can hold).
void BM_LoadCostlyPage(benchmark::State& state) {
    const int kind = int(state.range(0));
    const std::string html = pageOf(kind);
    const std::string base = kind == 7 ? sheetSite().url("/h5/page") : "http://127.0.0.1/h5/page";
    double growth = 0, height = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HttpClient::shared().clearCache();
        vk::test::resetPeakMemory();
        const double before = statusMb("VmRSS:");
        state.ResumeTiming();
        {
            auto web = View::make<WebView>(Rect{0, 0, 320, 504});
            web->loadHTMLString(html, base);
            if (!RunLoop::main().runUntil([&] { return !web->isLoading(); }, 120)) {
                state.SkipWithError("the page did not load");
                return;
            }
            height = web->documentSize().height;
            // The first frame records what the whole page draws.
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1008);
            cairo_t* cr = cairo_create(surface);
            Renderer::renderInto(cr, *web, 2);
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
        state.PauseTiming();
        growth = std::max(growth, statusMb("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["page_KB"] = double(html.size()) / 1024;
    state.counters["growth_MB"] = growth;
    state.counters["height"] = height;
}
BENCHMARK(BM_LoadCostlyPage)
    ->ArgName("kind")
    ->DenseRange(0, 9)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
