/*
 * Builds, once, the JSON schema of SignInModel: the properties inherited from RootModel's schema,
 * then its own, with the service's `rows` key mapped onto SignInDateList.
 */
#include "model/SignInModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<SignInModel>& SignInModel::jsonSchema() {
    // A function-local static: built on the first call, thread-safely, and the same schema is
    // returned by every later call.
    static const auto schema = json::Schema<SignInModel>("SignInModel")
                                   .inherit(RootModel::jsonSchema())
                                   .field(&SignInModel::Days, "Days")
                                   .field(&SignInModel::TotalMinute, "TotalMinute")
                                   .field(&SignInModel::Minute, "Minute")
                                   .field(&SignInModel::Notify, "Notify")
                                   .field(&SignInModel::Today, "Today")
                                   .field(&SignInModel::SignInDateList, "SignInDateList")
                                   .keyMap("rows", "SignInDateList");
    return schema;
}

} // namespace vk
