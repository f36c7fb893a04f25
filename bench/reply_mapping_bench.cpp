// The road from reply bytes to models: a 1,000-row PicAdvertList reply
// (about 150 KB of JSON) parsed and mapped to PicAdvertModel rows.
// Target: under 2 ms for the whole road.
#include <benchmark/benchmark.h>

#include <string>

#include "model/PicAdvertModel.h"
#include "model/RootModel.h"
#include "platform/json/Mapping.h"

namespace {

namespace vj = vk::json;
using vj::Json;

std::string picAdvertReply(int rows) {
    Json list = Json::array();
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        list.push_back({{"ID", 100000 + i},
                        {"PicName", "广告" + n},
                        {"PicFile", "http://img.vk.test/ad/" + n + ".jpg"},
                        {"URL", i % 4 ? "http://ad.vk.test/?id=" + n : ""},
                        {"Minute", (i % 5) * 0.5},
                        {"SellerName", "商家"},
                        {"ViewTime", i % 2 ? "" : "2024-03-15 10:2" + std::to_string(i % 10) + ":00"}});
    }
    return Json{{"result", 1}, {"tip", "获取成功"}, {"total", 1}, {"rows", std::move(list)}}.dump();
}

// What a command's handle block does with a reply: parse the bytes, read
// the common reply, map the rows that make a model.
void BM_PicAdvertReplyToModels(benchmark::State& state) {
    const std::string bytes = picAdvertReply(1000);
    for (auto _ : state) {
        auto reply = vj::parseText(bytes);
        if (!reply) {
            state.SkipWithError("reply did not parse");
            break;
        }
        auto root = vj::decode<vk::RootModel>(*reply);
        auto ads = vj::decodeEach<vk::PicAdvertModel>((*reply)["rows"]);
        if (!root || ads.size() != 1000) {
            state.SkipWithError("rows did not map");
            break;
        }
        benchmark::DoNotOptimize(ads);
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PicAdvertReplyToModels)->Unit(benchmark::kMicrosecond);

// The two halves, to see which one a regression is in.
void BM_PicAdvertReplyParseOnly(benchmark::State& state) {
    const std::string bytes = picAdvertReply(1000);
    for (auto _ : state) {
        auto reply = vj::parseText(bytes);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_PicAdvertReplyParseOnly)->Unit(benchmark::kMicrosecond);

void BM_PicAdvertReplyNlohmannParse(benchmark::State& state) {
    const std::string bytes = picAdvertReply(1000);
    for (auto _ : state) {
        auto reply = Json::parse(bytes, nullptr, false);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_PicAdvertReplyNlohmannParse)->Unit(benchmark::kMicrosecond);

void BM_PicAdvertRowsMapOnly(benchmark::State& state) {
    const Json reply = Json::parse(picAdvertReply(1000));
    for (auto _ : state) {
        auto ads = vj::decodeEach<vk::PicAdvertModel>(reply["rows"]);
        benchmark::DoNotOptimize(ads);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PicAdvertRowsMapOnly)->Unit(benchmark::kMicrosecond);

} // namespace
