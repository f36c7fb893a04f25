/*
 * Forwards each bill request to CallModuleData::requestMinuteListWithPage with the page and bill
 * type, null as the third argument, and both handlers passed on unchanged.
 */
#include "earn/DetailedBillTableView.h"

#include <utility>

#include "service/CallModuleData.h"

namespace vk {

std::shared_ptr<HttpTask> BillListCommand::send(std::int64_t page, std::uint64_t type,
                                                std::function<void(const std::optional<Model>&)> success,
                                                std::function<void(const std::string&, std::int32_t)> failure) {
    return CallModuleData::requestMinuteListWithPage(page, type, nullptr, std::move(success), std::move(failure));
}

} // namespace vk
