#pragma once

#include <string>

#include "platform/json/SchemaFwd.h"

namespace vk {

// One bill row, an element of DetailedBillModel. Sits on the mapping
// facility directly, without BaseModel; every property required.
struct DetailedBillRowModel {
    std::string Name;
    double Minute = 0;     // the amount in yuan
    std::string PayTime;   // as sent

    static const json::Schema<DetailedBillRowModel>& jsonSchema();

    bool operator==(const DetailedBillRowModel&) const = default;
};

} // namespace vk
