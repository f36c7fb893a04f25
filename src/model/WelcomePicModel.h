#pragma once

#include <string>

#include "model/BaseModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// The launch picture of WelcomePic; both properties required.
struct WelcomePicModel : BaseModel {
    std::string Pic;  // address of the picture the next launch shows
    std::string URL;

    static const json::Schema<WelcomePicModel>& jsonSchema();

    bool operator==(const WelcomePicModel&) const = default;
};

} // namespace vk
