#pragma once

#include <string>

#include "model/RootModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// The upgrade offer of CheckUpgrade: result 1 offers an upgrade, `tip` is
// the prompt's text. Every property but `tip` is required.
struct UpdateVersionModel : RootModel {
    std::string UpgradeFile;
    std::string URL;      // the page the update button opens
    std::string Version;
    bool Force = false;   // a forced upgrade offers only "update now"

    static const json::Schema<UpdateVersionModel>& jsonSchema();

    bool operator==(const UpdateVersionModel&) const = default;
};

} // namespace vk
