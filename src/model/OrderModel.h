#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json/SchemaFwd.h"

namespace vk {

// A payment order (QueryOrder, CheckOrder) and one row of the payment
// records. Sits on the mapping facility directly, without BaseModel. Only
// `OrderNo` and `Price` are required.
struct OrderModel {
    static constexpr std::int64_t kStatePaid = 1;

    std::string OrderNo;                    // sent as `OrderNo` by CheckOrder
    std::optional<std::string> AppName;     // the product's name in the record list
    std::optional<std::string> CreateTime;  // as sent
    std::optional<std::string> Name;        // the order's subject for the payment client
    std::optional<std::string> Describe;    // the order's body for the payment client
    double Price = 0;                       // yuan, as the service wrote it
    std::optional<std::int64_t> State;      // 1 paid
    std::optional<std::string> PayType;     // as sent

    static const json::Schema<OrderModel>& jsonSchema();

    bool operator==(const OrderModel&) const = default;
};

} // namespace vk
