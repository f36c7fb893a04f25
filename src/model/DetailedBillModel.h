#pragma once

#include <cstdint>
#include <vector>

#include "model/DetailedBillRowModel.h"
#include "model/RootModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// One page of bill rows (MinuteList). The JSON key `rows` maps to
// `DetailedList`; every property but `tip` is required.
struct DetailedBillModel : RootModel {
    std::int64_t total = 0;   // the number of pages
    std::int64_t page = 0;
    std::int64_t records = 0;
    double totalminute = 0;
    std::vector<DetailedBillRowModel> DetailedList;  // JSON `rows`

    static const json::Schema<DetailedBillModel>& jsonSchema();

    bool operator==(const DetailedBillModel&) const = default;
};

} // namespace vk
