#pragma once

#include <memory>
#include <vector>

#include "model/BaseModel.h"
#include "service/BaseModuleData.h"

namespace vk {

// The remaining talk time as a list of items. Nothing in the app sends it
// yet.
class RequestModuleData : public BaseModuleData {
public:
    static constexpr const char* kCommand = "RestOfTime";

    static RequestModuleData& sharedRequestModuleData();

    // Sends with the common keys only; success receives one model per
    // object in the reply's `items` (possibly none).
    Fetch requestRestOfTime(StartBlock start, SuccessBlock<std::vector<BaseModel>> success, FailureBlock failure);

private:
    RequestModuleData() = default;
};

} // namespace vk
