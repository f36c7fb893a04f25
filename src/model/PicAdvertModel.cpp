/*
 * Maps PicAdvertModel to JSON with all seven members as required fields under their own names,
 * except that the JSON key ID stands for PicID. The schema is built on the first call and shared
 * after that.
 */
#include "model/PicAdvertModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<PicAdvertModel>& PicAdvertModel::jsonSchema() {
    static const auto schema = json::Schema<PicAdvertModel>("PicAdvertModel")
                                   .field(&PicAdvertModel::PicID, "PicID")
                                   .field(&PicAdvertModel::PicName, "PicName")
                                   .field(&PicAdvertModel::PicFile, "PicFile")
                                   .field(&PicAdvertModel::URL, "URL")
                                   .field(&PicAdvertModel::Minute, "Minute")
                                   .field(&PicAdvertModel::SellerName, "SellerName")
                                   .field(&PicAdvertModel::ViewTime, "ViewTime")
                                   .keyMap("ID", "PicID");
    return schema;
}

} // namespace vk
