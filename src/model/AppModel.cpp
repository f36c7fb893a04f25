/*
 * Binds each AppModel member to the JSON key of the same spelling, all as required fields.
 */
#include "model/AppModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<AppModel>& AppModel::jsonSchema() {
    // Built on the first call and kept for the process; later calls return the same object.
    static const auto schema = json::Schema<AppModel>("AppModel")
                                   .field(&AppModel::AppName, "AppName")
                                   .field(&AppModel::AppFile, "AppFile")
                                   .field(&AppModel::URL, "URL")
                                   .field(&AppModel::Size, "Size")
                                   .field(&AppModel::OS, "OS")
                                   .field(&AppModel::Minute, "Minute")
                                   .field(&AppModel::SellerName, "SellerName");
    return schema;
}

} // namespace vk
