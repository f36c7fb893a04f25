#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "earn/DetailedCommandListView.h"
#include "model/DetailedBillModel.h"

namespace vk {

// Which bills a page of the balance screen lists (sent as MinuteType).
enum BillType : std::uint64_t {
    BillTypeSelfEarned = 1,   // "自己赚"
    BillTypeFansEarned = 2,   // "粉丝赚"
    BillTypeWithdrawals = 3,  // "提现明细"
};

// MinuteList: each row shows the bill's Name, Minute and PayTime.
struct BillListCommand {
    using Model = DetailedBillModel;
    static std::shared_ptr<HttpTask> send(std::int64_t page, std::uint64_t type,
                                          std::function<void(const std::optional<Model>&)> success,
                                          std::function<void(const std::string&, std::int32_t)> failure);
    static DetailedListView::Line line(const DetailedBillRowModel& row) { return {row.Name, row.Minute, row.PayTime}; }
};

// One bill page of the balance screen.
using DetailedBillTableView = DetailedCommandListView<BillListCommand>;

} // namespace vk
