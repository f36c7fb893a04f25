#pragma once

#include <cstdint>
#include <memory>

#include "earn/DetailedListView.h"

namespace vk {

// Which bills a page of the balance screen lists (sent as MinuteType).
enum BillType : std::uint64_t {
    BillTypeSelfEarned = 1,   // "自己赚"
    BillTypeFansEarned = 2,   // "粉丝赚"
    BillTypeWithdrawals = 3,  // "提现明细"
};

// One bill page: pages through MinuteList for its type; each row shows the
// bill's Name, Minute and PayTime.
class DetailedBillTableView : public DetailedListView {
public:
    // Made with its list; the first request goes out at once.
    static std::shared_ptr<DetailedBillTableView> create(const Rect& frame, std::uint64_t type);

    explicit DetailedBillTableView(const Rect& frame, std::uint64_t type);

    std::uint64_t type() const { return type_; }

protected:
    void send(std::int64_t page, PageHandler success, FailureHandler failure) override;

private:
    std::uint64_t type_;
};

} // namespace vk
