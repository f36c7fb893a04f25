/*
 * Maps OrderModel to JSON under each member's own name, with OrderNo and Price as required fields
 * and the other six as optional ones. The schema is a function-local static, built on the first
 * call and returned on every later one.
 */
#include "model/OrderModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<OrderModel>& OrderModel::jsonSchema() {
    static const auto schema = json::Schema<OrderModel>("OrderModel")
                                   .field(&OrderModel::OrderNo, "OrderNo")
                                   .optional(&OrderModel::AppName, "AppName")
                                   .optional(&OrderModel::CreateTime, "CreateTime")
                                   .optional(&OrderModel::Name, "Name")
                                   .optional(&OrderModel::Describe, "Describe")
                                   .field(&OrderModel::Price, "Price")
                                   .optional(&OrderModel::State, "State")
                                   .optional(&OrderModel::PayType, "PayType");
    return schema;
}

} // namespace vk
