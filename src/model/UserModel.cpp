/*
 * Builds, once, the JSON schema of UserModel: sixteen properties, all declared with field except
 * enablePassWord and ShopURL, which are declared optional. The service's `ID` key is mapped onto
 * userId.
 */
#include "model/UserModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<UserModel>& UserModel::jsonSchema() {
    // A static local: built on the first call, thread-safely, and shared by every later call.
    static const auto schema = json::Schema<UserModel>("UserModel")
                                   .field(&UserModel::userId, "userId")
                                   .field(&UserModel::ConsumerNo, "ConsumerNo")
                                   .field(&UserModel::Password, "Password")
                                   .optional(&UserModel::enablePassWord, "enablePassWord")
                                   .field(&UserModel::Level, "Level")
                                   .field(&UserModel::SellerID, "SellerID")
                                   .field(&UserModel::SellerName, "SellerName")
                                   .field(&UserModel::Money, "Money")
                                   .field(&UserModel::DayMoney, "DayMoney")
                                   .field(&UserModel::SelfMoney, "SelfMoney")
                                   .field(&UserModel::SubMoney, "SubMoney")
                                   .field(&UserModel::SubCount, "SubCount")
                                   .field(&UserModel::SelfGrade, "SelfGrade")
                                   .field(&UserModel::GradeDesc, "GradeDesc")
                                   .optional(&UserModel::ShopURL, "ShopURL")
                                   .field(&UserModel::SMinute, "SMinute")
                                   .keyMap("ID", "userId");
    return schema;
}

} // namespace vk
