#include "model/SignInDateModel.h"

namespace vk {

const json::Schema<SignInDateModel>& SignInDateModel::jsonSchema() {
    static const auto schema =
        json::Schema<SignInDateModel>("SignInDateModel").field(&SignInDateModel::SignInDate, "SignInDate");
    return schema;
}

} // namespace vk
