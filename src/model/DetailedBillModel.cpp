/*
 * Declares DetailedBillModel's JSON layout: RootModel's properties first, then the page fields and
 * the row list.
 */
#include "model/DetailedBillModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<DetailedBillModel>& DetailedBillModel::jsonSchema() {
    // Built once. keyMap makes the JSON key rows fill DetailedList; one row that fails to decode
    // fails the whole page.
    static const auto schema = json::Schema<DetailedBillModel>("DetailedBillModel")
                                   .inherit(RootModel::jsonSchema())
                                   .field(&DetailedBillModel::total, "total")
                                   .field(&DetailedBillModel::page, "page")
                                   .field(&DetailedBillModel::records, "records")
                                   .field(&DetailedBillModel::totalminute, "totalminute")
                                   .field(&DetailedBillModel::DetailedList, "DetailedList")
                                   .keyMap("rows", "DetailedList");
    return schema;
}

} // namespace vk
