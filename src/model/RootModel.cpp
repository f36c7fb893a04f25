/*
 * Maps result as a required field and tip as an optional one; PayRecordModel's schema takes both
 * in through inherit.
 */
#include "model/RootModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<RootModel>& RootModel::jsonSchema() {
    static const auto schema = json::Schema<RootModel>("RootModel")
                                   .field(&RootModel::result, "result")
                                   .optional(&RootModel::tip, "tip");
    return schema;
}

} // namespace vk
