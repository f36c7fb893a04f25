/*
 * Builds, once, the JSON schema of SignInDateModel, reading and writing SignInDate under a key of
 * the same name.
 */
#include "model/SignInDateModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<SignInDateModel>& SignInDateModel::jsonSchema() {
    static const auto schema =
        json::Schema<SignInDateModel>("SignInDateModel").field(&SignInDateModel::SignInDate, "SignInDate");
    return schema;
}

} // namespace vk
