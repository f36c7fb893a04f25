#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/OrderModel.h"
#include "model/PayRecordModel.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace vk {

class QVRefreshTableView;

// The recharge records ("充值记录"), page by page: pull down for the first
// page again, pull up for the next; the footer tells when there is no more.
class PayRecordViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static constexpr const char* kTitle = "充值记录";
    // The PayType sent: every kind of payment.
    static constexpr std::int64_t kAllPayTypes = -1;

    PayRecordViewController();
    ~PayRecordViewController() override;

    void viewDidLoad() override;

    // PayList for currentPage(): page 1 replaces the rows, later pages are
    // appended; a failure keeps rows and page and shows the message.
    void requestPayList();

    std::int64_t currentPage() const { return currentPage_; }
    const std::vector<OrderModel>& dataSource() const { return dataSource_; }
    const std::optional<PayRecordModel>& model() const { return model_; }
    QVRefreshTableView& mainTableView();

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;

private:
    std::shared_ptr<QVRefreshTableView> mainTableView_;
    std::vector<OrderModel> dataSource_;
    std::int64_t currentPage_ = 1;
    std::optional<PayRecordModel> model_;
};

} // namespace vk
