/*
 * Declares DetailedTaskModel's JSON layout: RootModel's properties, the paging counts and the task
 * rows.
 */
#include "model/DetailedTaskModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<DetailedTaskModel>& DetailedTaskModel::jsonSchema() {
    // Built once; as in DetailedBillModel, keyMap reads DetailedList from the JSON key rows, and a
    // single undecodable row fails the page.
    static const auto schema = json::Schema<DetailedTaskModel>("DetailedTaskModel")
                                   .inherit(RootModel::jsonSchema())
                                   .field(&DetailedTaskModel::total, "total")
                                   .field(&DetailedTaskModel::page, "page")
                                   .field(&DetailedTaskModel::records, "records")
                                   .field(&DetailedTaskModel::DetailedList, "DetailedList")
                                   .keyMap("rows", "DetailedList");
    return schema;
}

} // namespace vk
