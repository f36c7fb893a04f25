#pragma once

#include <string>

#include "model/BaseModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// A recharge product, one row of ProductList. The JSON key `ID` maps to
// `ProductId` both ways; every property required.
struct ProductModel : BaseModel {
    std::string ProductId;  // JSON `ID`; sent as `ProductID`
    std::string Name;
    std::string AppName;    // the text on the product's tile
    std::string Describe;
    double Price = 0;       // yuan

    static const json::Schema<ProductModel>& jsonSchema();

    bool operator==(const ProductModel&) const = default;
};

} // namespace vk
