/*
 * Maps PayRecordModel to JSON: RootModel's fields first through inherit, then total, page, records
 * and OrderList, with the JSON key rows standing for OrderList. The schema is built once, on the
 * first call.
 */
#include "model/PayRecordModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<PayRecordModel>& PayRecordModel::jsonSchema() {
    static const auto schema = json::Schema<PayRecordModel>("PayRecordModel")
                                   .inherit(RootModel::jsonSchema())
                                   .field(&PayRecordModel::total, "total")
                                   .field(&PayRecordModel::page, "page")
                                   .field(&PayRecordModel::records, "records")
                                   .field(&PayRecordModel::OrderList, "OrderList")
                                   .keyMap("rows", "OrderList");
    return schema;
}

} // namespace vk
