#pragma once

#include <cstdint>
#include <memory>

#include "earn/DetailedListView.h"

namespace vk {

// Which tasks a page of the task screen lists (sent as State).
enum TaskState : std::uint64_t {
    TaskStateUnderReview = 0,  // "审核中"
    TaskStatePassed = 1,       // "已通过"
    TaskStateRejected = 2,     // "不通过"
};

// One task page: pages through TaskAdvertList for its state; each row shows
// the task's Name, Money and CreateTime.
class DetailedTaskTableView : public DetailedListView {
public:
    // Made with its list; the first request goes out at once.
    static std::shared_ptr<DetailedTaskTableView> create(const Rect& frame, std::uint64_t type);

    explicit DetailedTaskTableView(const Rect& frame, std::uint64_t type);

    std::uint64_t type() const { return type_; }

protected:
    void send(std::int64_t page, PageHandler success, FailureHandler failure) override;

private:
    std::uint64_t type_;
};

} // namespace vk
