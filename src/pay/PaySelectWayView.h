#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

namespace vk {

class TableView;

// The payment ways: "赏金充值" (the reward balance, shown beside it) and
// "支付宝充值", one 50-point row each, the selected one ticked. The balance
// follows every change of the account while the view lives.
class PaySelectWayView : public View, public TableViewDataSource, public TableViewDelegate {
public:
    enum Way : int { kRewardBalance = 0, kAlipay = 1 };
    static constexpr double kRowHeight = 50;
    static constexpr const char* kCellIdentifier = "PaySelectWayCell";

    static std::shared_ptr<PaySelectWayView> create(const Rect& frame);
    explicit PaySelectWayView(const Rect& frame);
    ~PaySelectWayView() override;

    // The selected way, 0 (the reward balance) at first.
    int selectedIndex() const { return selectedIndex_; }
    const std::vector<std::string>& dataSource() const { return dataSource_; }
    const std::vector<std::string>& titleArray() const { return titleArray_; }
    const std::shared_ptr<TableView>& mainTableView() const { return mainTableView_; }

    // "%.2f元" of the logged-in user's reward balance ("" for nobody).
    static std::string balanceText();

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

    void layoutSubviews() override;

private:
    std::vector<std::string> dataSource_{"赏金充值", "支付宝充值"};
    std::vector<std::string> titleArray_{"payicon_Money", "payicon_alipay"};
    std::shared_ptr<TableView> mainTableView_;
    int selectedIndex_ = kRewardBalance;
};

} // namespace vk
