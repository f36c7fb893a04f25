#pragma once

#include <string>

#include "model/BaseModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// One day signed in, an element of SignInModel.
struct SignInDateModel : BaseModel {
    std::string SignInDate;  // as the service writes it; the day follows the last "-"

    static const json::Schema<SignInDateModel>& jsonSchema();

    bool operator==(const SignInDateModel&) const = default;
};

} // namespace vk
