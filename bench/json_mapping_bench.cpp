// Mapping speed: a page of 1,000 rows of a 10-property model.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Mapping.h"

namespace {

namespace vj = vk::json;
using vj::Json;

// One row of the page: ten mapped properties, of which only `note` may be absent.
struct Row {
    std::int64_t id = 0;
    std::string name;
    std::string file;
    std::string url;
    double amount = 0;
    std::string seller;
    std::string viewTime;
    std::int32_t state = 0;
    bool done = false;
    std::optional<std::string> note;
    static const vj::Schema<Row>& jsonSchema() {
        // Built once, on the first call, and reused by every decode and encode after it. The rows
        // carry "ID", which the key map ties to the field read as "id".
        static const auto schema = vj::Schema<Row>("Row")
                                       .field(&Row::id, "id")
                                       .field(&Row::name, "Name")
                                       .field(&Row::file, "File")
                                       .field(&Row::url, "URL")
                                       .field(&Row::amount, "Amount")
                                       .field(&Row::seller, "SellerName")
                                       .field(&Row::viewTime, "ViewTime")
                                       .field(&Row::state, "State")
                                       .field(&Row::done, "Done")
                                       .optional(&Row::note, "Note")
                                       .keyMap("ID", "id");
        return schema;
    }
};

// Each row varies with `i`: odd rows get an empty ViewTime, State is "0", "1" or "2" as text, Done
// is 0 or 1, Note is null and Extra is a key the schema does not read. For example, i = 3 gives
// Amount 0.75, State "0", Done 1 and ViewTime "".
Json page(int rows) {
    Json list = Json::array();
    for (int i = 0; i < rows; ++i) {
        list.push_back({{"ID", i},
                        {"Name", "广告 " + std::to_string(i)},
                        {"File", "http://img.example.invalid/ad/" + std::to_string(i) + ".png"},
                        {"URL", "http://www.example.invalid/page?id=" + std::to_string(i)},
                        {"Amount", i * 0.25},
                        {"SellerName", "商家"},
                        {"ViewTime", i % 2 ? "" : "2023-11-15 06:13:20"},
                        {"State", std::to_string(i % 3)}, // a number sent as text
                        {"Done", i % 2},
                        {"Note", nullptr},
                        {"Extra", {1, 2, 3}}});
    }
    return list;
}

// Only decoding is timed, since the page is built before the loop.
void BM_DecodeThousandRows(benchmark::State& state) {
    const Json rows = page(1000);
    for (auto _ : state) {
        auto models = vj::decodeList<Row>(rows);
        // An iteration that maps fewer than 1,000 rows, or none, marks the run as failed rather
        // than reporting a time.
        if (!models || models->size() != 1000) state.SkipWithError("rows did not map");
        benchmark::DoNotOptimize(models);
    }
    // Counting 1,000 items per iteration makes the report show a rate per row.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DecodeThousandRows)->Unit(benchmark::kMicrosecond);

void BM_ParseAndDecodeThousandRows(benchmark::State& state) {
    // The text is serialized once, so each iteration times parsing plus decoding.
    const std::string text = Json{{"result", 1}, {"rows", page(1000)}}.dump();
    for (auto _ : state) {
        auto reply = vj::parseText(text);
        auto models = vj::decodeList<Row>((*reply)["rows"]);
        benchmark::DoNotOptimize(models);
    }
}
BENCHMARK(BM_ParseAndDecodeThousandRows)->Unit(benchmark::kMicrosecond);

void BM_EncodeThousandRows(benchmark::State& state) {
    // The models come from one decode before the loop, so only encoding is timed.
    const auto models = *vj::decodeList<Row>(page(1000));
    for (auto _ : state) {
        Json written = vj::encodeList(models);
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_EncodeThousandRows)->Unit(benchmark::kMicrosecond);

} // namespace
