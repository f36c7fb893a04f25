/*
 * Builds, once, the JSON schema of WelcomePicModel, reading and writing Pic and URL under keys of
 * the same names.
 */
#include "model/WelcomePicModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<WelcomePicModel>& WelcomePicModel::jsonSchema() {
    static const auto schema = json::Schema<WelcomePicModel>("WelcomePicModel")
                                   .field(&WelcomePicModel::Pic, "Pic")
                                   .field(&WelcomePicModel::URL, "URL");
    return schema;
}

} // namespace vk
