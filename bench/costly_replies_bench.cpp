// Service replies of just under the HTTP client's 8 MB limit read as the
// request road reads them (json::parseText), beside their floor: a plain
// reply of the same size (2,000 rows with a 4 KB text each). Replies whose
// value would take many times their size (2.7 million "{}" or "[]") are
// refused before a value is made.
//
// Target: every reply, costly or plain, read within 64 MB of memory beyond
// its text (the counter growth_MB, the peak resident memory of the reading
// above the memory before it) and no slower than twice the floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "platform/json/Convert.h"
#include "support/CostlyReplies.h"
#include "support/PeakMemory.h"

namespace {

using vk::test::statusMb;

std::string replyOf(int kind) {
    switch (kind) {
    case 0: return vk::test::plainRowsReply(2000, 4000);
    case 1: return vk::test::repeatedRowsReply("{}");
    case 2: return vk::test::repeatedRowsReply("[]");
    case 3: return vk::test::repeatedRowsReply("0");
    default: return vk::test::manyMembersReply();
    }
}

// kind: 0 the floor (plain rows), 1 "{}" rows, 2 "[]" rows, 3 zeros, 4 one
// object of a million members.
void BM_ReadReply(benchmark::State& state) {
    const std::string text = replyOf(int(state.range(0)));
    double growth = 0;
    bool read = false;
    for (auto _ : state) {
        state.PauseTiming();
        vk::test::resetPeakMemory();
        const double before = statusMb("VmRSS:");
        state.ResumeTiming();
        {
            auto value = vk::json::parseText(text);
            read = value.has_value();
            benchmark::DoNotOptimize(value);
        }
        state.PauseTiming();
        growth = std::max(growth, statusMb("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["reply_MB"] = double(text.size()) / (1 << 20);
    state.counters["growth_MB"] = growth;
    state.counters["read"] = read ? 1 : 0;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadReply)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);

} // namespace
