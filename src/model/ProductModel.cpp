/*
 * Maps ProductModel to JSON with its five members as required fields and the JSON key ID standing
 * for ProductId. The schema is built once, on the first call.
 */
#include "model/ProductModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<ProductModel>& ProductModel::jsonSchema() {
    static const auto schema = json::Schema<ProductModel>("ProductModel")
                                   .field(&ProductModel::ProductId, "ProductId")
                                   .field(&ProductModel::Name, "Name")
                                   .field(&ProductModel::AppName, "AppName")
                                   .field(&ProductModel::Describe, "Describe")
                                   .field(&ProductModel::Price, "Price")
                                   .keyMap("ID", "ProductId");
    return schema;
}

} // namespace vk
