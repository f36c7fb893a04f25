/*
 * Binds each CallHistoryModel member to its same-named JSON key; only CallNoName is optional,
 * empty when absent or null.
 */
#include "model/CallHistoryModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<CallHistoryModel>& CallHistoryModel::jsonSchema() {
    // Built once on first call; recordID is required even in pending records, which keep() writes
    // with 0.
    static const auto schema = json::Schema<CallHistoryModel>("CallHistoryModel")
                                   .field(&CallHistoryModel::recordID, "recordID")
                                   .optional(&CallHistoryModel::CallNoName, "CallNoName")
                                   .field(&CallHistoryModel::CallNo, "CallNo")
                                   .field(&CallHistoryModel::Minute, "Minute")
                                   .field(&CallHistoryModel::CallTime, "CallTime")
                                   .field(&CallHistoryModel::Type, "Type");
    return schema;
}

} // namespace vk
