#pragma once

#include <cstdint>
#include <vector>

#include "model/OrderModel.h"
#include "model/RootModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// One page of payment records (PayList). The JSON key `rows` maps to
// `OrderList`; every property but `tip` is required, the list included, and
// one record that does not make an OrderModel makes no page.
struct PayRecordModel : RootModel {
    std::int64_t total = 0;    // the number of pages
    std::int64_t page = 0;     // this page's number
    std::int64_t records = 0;
    std::vector<OrderModel> OrderList;  // JSON `rows`, in reply order

    static const json::Schema<PayRecordModel>& jsonSchema();

    bool operator==(const PayRecordModel&) const = default;
};

} // namespace vk
