/*
 * Binds the five task-row members to same-named JSON keys, all required.
 */
#include "model/DetailedTaskRowsModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<DetailedTaskRowsModel>& DetailedTaskRowsModel::jsonSchema() {
    // Built once on first call; a missing or null key, such as an absent State, makes the row, and
    // so its page, fail to decode.
    static const auto schema = json::Schema<DetailedTaskRowsModel>("DetailedTaskRowsModel")
                                   .field(&DetailedTaskRowsModel::Name, "Name")
                                   .field(&DetailedTaskRowsModel::Money, "Money")
                                   .field(&DetailedTaskRowsModel::CreateTime, "CreateTime")
                                   .field(&DetailedTaskRowsModel::URL, "URL")
                                   .field(&DetailedTaskRowsModel::State, "State");
    return schema;
}

} // namespace vk
