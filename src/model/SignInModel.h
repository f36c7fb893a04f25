#pragma once

#include <cstdint>
#include <vector>

#include "model/RootModel.h"
#include "model/SignInDateModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// The sign-in state of the current month (SignInList); `tip` is the title
// of the sign-in button. The JSON key `rows` maps to `SignInDateList`; every
// property but `tip` is required.
struct SignInModel : RootModel {
    std::int64_t Days = 0;       // consecutive days signed in
    double TotalMinute = 0;      // reward collected this month, yuan
    double Minute = 0;
    bool Notify = false;         // the sign-in reminder is on
    bool Today = false;          // already signed in today
    std::vector<SignInDateModel> SignInDateList;  // JSON `rows`

    static const json::Schema<SignInModel>& jsonSchema();

    bool operator==(const SignInModel&) const = default;
};

} // namespace vk
