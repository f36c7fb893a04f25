#pragma once

#include <cstdint>
#include <string>

#include "model/BaseModel.h"
#include "platform/json/SchemaFwd.h"

namespace vk {

// A balance summary; every property required. DayMoney, SelfMoney and
// SubMoney are whole numbers here (a UserModel holds them as reals).
struct SummaryModel : BaseModel {
    std::int64_t Minute = 0;
    double Money = 0;
    std::int64_t DayMoney = 0;
    std::int64_t SelfMoney = 0;
    std::int64_t SubMoney = 0;
    std::int64_t SubCount = 0;
    std::string SelfGrade;
    std::string GradeDesc;

    static const json::Schema<SummaryModel>& jsonSchema();

    bool operator==(const SummaryModel&) const = default;
};

} // namespace vk
