/*
 * Builds, once, the JSON schema of UpdateVersionModel: RootModel's properties first through
 * inherit, then UpgradeFile, URL, Version and Force under their own names.
 */
#include "model/UpdateVersionModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<UpdateVersionModel>& UpdateVersionModel::jsonSchema() {
    // Built on the first call and returned by reference to every later one.
    static const auto schema = json::Schema<UpdateVersionModel>("UpdateVersionModel")
                                   .inherit(RootModel::jsonSchema())
                                   .field(&UpdateVersionModel::UpgradeFile, "UpgradeFile")
                                   .field(&UpdateVersionModel::URL, "URL")
                                   .field(&UpdateVersionModel::Version, "Version")
                                   .field(&UpdateVersionModel::Force, "Force");
    return schema;
}

} // namespace vk
