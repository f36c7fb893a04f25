#pragma once

#include <string>

#include "model/BaseModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// An app-download advertisement, a row of AppAdvertList; every property
// required.
struct AppModel : BaseModel {
    std::string AppName;
    std::string AppFile;
    std::string URL;
    float Size = 0;
    std::string OS;
    double Minute = 0;
    std::string SellerName;

    static const json::Schema<AppModel>& jsonSchema();

    bool operator==(const AppModel&) const = default;
};

} // namespace vk
