#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "earn/DetailedCommandListView.h"
#include "model/DetailedTaskModel.h"

namespace vk {

// Which tasks a page of the task screen lists (sent as State).
enum TaskState : std::uint64_t {
    TaskStateUnderReview = 0,  // "审核中"
    TaskStatePassed = 1,       // "已通过"
    TaskStateRejected = 2,     // "不通过"
};

// TaskAdvertList: each row shows the task's Name, Money and CreateTime.
struct TaskListCommand {
    using Model = DetailedTaskModel;
    static std::shared_ptr<HttpTask> send(std::int64_t page, std::uint64_t state,
                                          std::function<void(const std::optional<Model>&)> success,
                                          std::function<void(const std::string&, std::int32_t)> failure);
    static DetailedListView::Line line(const DetailedTaskRowsModel& row) {
        return {row.Name, row.Money, row.CreateTime};
    }
};

// One task page of the task screen.
using DetailedTaskTableView = DetailedCommandListView<TaskListCommand>;

} // namespace vk
