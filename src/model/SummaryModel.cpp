/*
 * Builds, once, the JSON schema of SummaryModel: eight properties, each under a key spelled like
 * its member, with no inherited schema, unlike the RootModel-based models.
 */
#include "model/SummaryModel.h"

#include "platform/json/Schema.h"

namespace vk {

const json::Schema<SummaryModel>& SummaryModel::jsonSchema() {
    // Built on the first call and shared by reference with every later caller; the static's
    // initialization is thread-safe.
    static const auto schema = json::Schema<SummaryModel>("SummaryModel")
                                   .field(&SummaryModel::Minute, "Minute")
                                   .field(&SummaryModel::Money, "Money")
                                   .field(&SummaryModel::DayMoney, "DayMoney")
                                   .field(&SummaryModel::SelfMoney, "SelfMoney")
                                   .field(&SummaryModel::SubMoney, "SubMoney")
                                   .field(&SummaryModel::SubCount, "SubCount")
                                   .field(&SummaryModel::SelfGrade, "SelfGrade")
                                   .field(&SummaryModel::GradeDesc, "GradeDesc");
    return schema;
}

} // namespace vk
