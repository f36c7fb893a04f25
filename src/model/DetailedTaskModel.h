#pragma once

#include <cstdint>
#include <vector>

#include "model/DetailedTaskRowsModel.h"
#include "model/RootModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// One page of task rows (TaskAdvertList). The JSON key `rows` maps to
// `DetailedList`; every property but `tip` is required.
struct DetailedTaskModel : RootModel {
    std::int64_t total = 0;   // the number of pages
    std::int64_t page = 0;
    std::int64_t records = 0;
    std::vector<DetailedTaskRowsModel> DetailedList;  // JSON `rows`

    static const json::Schema<DetailedTaskModel>& jsonSchema();

    bool operator==(const DetailedTaskModel&) const = default;
};

} // namespace vk
