#pragma once

#include <optional>
#include <string>

#include "model/BaseModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// The content of one share (ShareURL). Every property is optional, so any
// reply object makes one.
struct ShareWayModel : BaseModel {
    std::optional<std::string> URL;      // the link; the help page when empty
    std::optional<std::string> Title;
    std::optional<std::string> Content;

    static const json::Schema<ShareWayModel>& jsonSchema();

    bool operator==(const ShareWayModel&) const = default;
};

} // namespace vk
