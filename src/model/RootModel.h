#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/BaseModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// The common reply: a result code and a message. Also the base of the
// replies that carry a model or a page of rows (UpdateVersionModel,
// PayRecordModel, SignInModel, DetailedBillModel, DetailedTaskModel), which
// take over its properties as they are: `result` required, `tip` optional,
// and every property of their own required.
struct RootModel : BaseModel {
    // Result codes of the service.
    static constexpr std::int32_t kSuccess = 1;
    static constexpr std::int32_t kSessionExpired = 4;

    std::int32_t result = 0;         // 1 success, 4 session expired, other values errors
    std::optional<std::string> tip;  // message to show, or the rule text of RuleList

    static const json::Schema<RootModel>& jsonSchema();

    bool operator==(const RootModel&) const = default;
};

} // namespace vk
