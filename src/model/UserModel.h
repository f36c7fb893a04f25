#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/BaseModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// The logged-in user as the service sends it: one row of the Login and
// AccountInfo replies, one per merchant account of a phone number. The JSON
// key `ID` maps to `userId` both ways. Optional: `enablePassWord` (set by
// the login screen, never sent by the service) and `ShopURL`.
//
// `Password` and `enablePassWord` are credentials: never log them, and
// never write them to a file (the stored login strips them, see
// UserModuleData).
struct UserModel : BaseModel {
    // The Level of the service's test user.
    static constexpr std::int64_t kTestUserLevel = 99;

    std::int64_t userId = 0;                   // JSON `ID`; sent back as `UserID`
    std::string ConsumerNo;                    // the account's phone number
    std::string Password;                      // the credential every request sends back
    std::optional<std::string> enablePassWord; // the password as typed at login
    std::int64_t Level = 0;                    // 99 marks the test user
    std::int64_t SellerID = 0;                 // the account's merchant id
    std::string SellerName;
    double Money = 0;                          // reward balance, yuan
    double DayMoney = 0;
    double SelfMoney = 0;                      // reward earned by the user, yuan
    double SubMoney = 0;                       // reward earned through invited fans, yuan
    std::int64_t SubCount = 0;                 // number of invited fans
    std::string SelfGrade;
    std::string GradeDesc;
    std::optional<std::string> ShopURL;        // the user's mall page
    std::string SMinute;                       // remaining talk time, as sent

    static const json::Schema<UserModel>& jsonSchema();

    bool operator==(const UserModel&) const = default;
};

} // namespace vk
