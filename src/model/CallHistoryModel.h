#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json/SchemaFwd.h"

namespace vk {

// One call record: a row of the CallHistory table, and the row model of the
// service's CallHistory command (JSON keys as the property names; all
// required but CallNoName).
struct CallHistoryModel {
    std::int64_t recordID = 0;              // given by the database on insert
    std::optional<std::string> CallNoName;  // contact name, service name or "陌生人"
    std::string CallNo;                     // the dialled number as typed or chosen
    std::int64_t Minute = 0;                // call length (the app writes 0)
    std::string CallTime;                   // local time, "yyyy-MM-dd HH:mm:ss"
    std::int64_t Type = 0;                  // call kind (the app writes 0)

    static const json::Schema<CallHistoryModel>& jsonSchema();

    bool operator==(const CallHistoryModel&) const = default;
};

} // namespace vk
