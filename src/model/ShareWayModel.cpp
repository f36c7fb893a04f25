/*
 * Maps ShareWayModel's URL, Title and Content as optional fields under their own names. The schema
 * is built once, on the first call.
 */
#include "model/ShareWayModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<ShareWayModel>& ShareWayModel::jsonSchema() {
    static const auto schema = json::Schema<ShareWayModel>("ShareWayModel")
                                   .optional(&ShareWayModel::URL, "URL")
                                   .optional(&ShareWayModel::Title, "Title")
                                   .optional(&ShareWayModel::Content, "Content");
    return schema;
}

} // namespace vk
