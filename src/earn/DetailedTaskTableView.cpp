/*
 * Asks CallModuleData for one page of the task list in the given state, passing on both callbacks,
 * and returns the request's task.
 */
#include "earn/DetailedTaskTableView.h"

#include <utility>

#include "service/CallModuleData.h"

namespace vk {

std::shared_ptr<HttpTask> TaskListCommand::send(std::int64_t page, std::uint64_t state,
                                                std::function<void(const std::optional<Model>&)> success,
                                                std::function<void(const std::string&, std::int32_t)> failure) {
    return CallModuleData::requestTaskAdvertListWithPage(page, state, nullptr, std::move(success), std::move(failure));
}

} // namespace vk
