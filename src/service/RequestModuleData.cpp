#include "service/RequestModuleData.h"

#include <optional>

#include "service/CommandReplies.h"

namespace vk {

namespace {

// The handle's value: the flag that the reply was read and its items. It is
// never empty, so a reply without items still reaches the success block.
struct RestOfTime {
    std::vector<BaseModel> items;
};

} // namespace

RequestModuleData& RequestModuleData::sharedRequestModuleData() {
    static RequestModuleData shared;
    return shared;
}

BaseModuleData::Fetch RequestModuleData::requestRestOfTime(StartBlock start,
                                                           SuccessBlock<std::vector<BaseModel>> success,
                                                           FailureBlock failure) {
    run(start);
    if (!shouldRequest()) return nullptr;
    return fetchPicking<RestOfTime, std::vector<BaseModel>>(
        kCommand, withCommonKeys({}),
        [](const nlohmann::json& reply) {
            RestOfTime value;
            auto items = reply.find("items");
            if (items != reply.end() && items->is_array()) {
                for (const auto& item : *items) {
                    if (item.is_object()) value.items.emplace_back();
                }
            }
            return value;
        },
        [](const RestOfTime& value) { return value.items; }, std::move(success), std::move(failure));
}

} // namespace vk
