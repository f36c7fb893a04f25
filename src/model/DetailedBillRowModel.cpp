/*
 * Binds the three bill-row members to their same-named JSON keys, all required.
 */
#include "model/DetailedBillRowModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<DetailedBillRowModel>& DetailedBillRowModel::jsonSchema() {
    // Built once on first call; used for each element of DetailedBillModel's rows.
    static const auto schema = json::Schema<DetailedBillRowModel>("DetailedBillRowModel")
                                   .field(&DetailedBillRowModel::Name, "Name")
                                   .field(&DetailedBillRowModel::Minute, "Minute")
                                   .field(&DetailedBillRowModel::PayTime, "PayTime");
    return schema;
}

} // namespace vk
