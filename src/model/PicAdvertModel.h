#pragma once

#include <cstdint>
#include <string>

#include "model/BaseModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// One picture advertisement, a row of PicAdvertList. The JSON key `ID` maps
// to `PicID` both ways; every property required (texts may be empty).
struct PicAdvertModel : BaseModel {
    std::int64_t PicID = 0;   // JSON `ID`; sent as `PicID` by ViewPic
    std::string PicName;
    std::string PicFile;      // address of the ad's picture
    std::string URL;          // the ad's page; may be empty
    double Minute = 0;        // reward for viewing, yuan
    std::string SellerName;
    std::string ViewTime;     // empty: not yet viewed

    static const json::Schema<PicAdvertModel>& jsonSchema();

    bool operator==(const PicAdvertModel&) const = default;
};

} // namespace vk
