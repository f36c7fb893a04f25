#pragma once

#include <string>

#include "model/BaseModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// One task row, an element of DetailedTaskModel; every property required.
struct DetailedTaskRowsModel : BaseModel {
    std::string Name;
    double Money = 0;        // the task's reward, yuan
    std::string CreateTime;  // as sent
    std::string URL;
    std::string State;       // review state as text

    static const json::Schema<DetailedTaskRowsModel>& jsonSchema();

    bool operator==(const DetailedTaskRowsModel&) const = default;
};

} // namespace vk
