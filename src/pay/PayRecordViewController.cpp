#include "pay/PayRecordViewController.h"

#include "common/QVRefreshTableView.h"
#include "common/UIViewHelper.h"
#include "pay/PayRecordCell.h"
#include "platform/ui/Screen.h"
#include "service/PayModuleData.h"

namespace vk {

PayRecordViewController::PayRecordViewController() { setTitle(kTitle); }

PayRecordViewController::~PayRecordViewController() = default;

QVRefreshTableView& PayRecordViewController::mainTableView() {
    view();
    return *mainTableView_;
}

void PayRecordViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    const Rect screen = Screen::main().bounds();
    mainTableView_ = View::make<QVRefreshTableView>(Rect{0, 0, screen.width, screen.height - 64});
    mainTableView_->registerCell(PayRecordCell::kReuseIdentifier, [] { return View::make<PayRecordCell>(); });
    auto self = std::dynamic_pointer_cast<PayRecordViewController>(shared_from_this());
    mainTableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    mainTableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    std::weak_ptr<PayRecordViewController> weak = self;
    mainTableView_->initDownPullRefreshWithBlock([weak] {
        if (auto strong = weak.lock()) {
            strong->currentPage_ = 1;
            strong->requestPayList();
        }
    });
    mainTableView_->initUpPullRefreshWithTarget(weak, &PayRecordViewController::requestPayList);
    view()->addSubview(mainTableView_);
    currentPage_ = 1;
    requestPayList();
}

void PayRecordViewController::requestPayList() {
    UIViewHelper::showProgressLoadingInView(*view());
    std::weak_ptr<PayRecordViewController> weak =
        std::dynamic_pointer_cast<PayRecordViewController>(shared_from_this());
    PayModuleData::requestPayList(
        kAllPayTypes, currentPage_, nullptr,
        [weak](const std::optional<PayRecordModel>& page) {
            auto self = weak.lock();
            if (!self) return;
            UIViewHelper::hideProgressHudInView(*self->view());
            self->mainTableView_->headerEndRefreshing();
            self->mainTableView_->footerEndRefreshing();
            if (page) {
                self->model_ = *page;
                if (self->currentPage_ == 1) {
                    self->dataSource_.clear();
                    self->mainTableView_->resetNoMoreData();
                }
                ++self->currentPage_;
                if (page->page >= page->total) self->mainTableView_->noticeNoMoreData();
                self->dataSource_.insert(self->dataSource_.end(), page->OrderList.begin(), page->OrderList.end());
            }
            self->mainTableView_->reloadData();
        },
        [weak](const std::string& message, std::int32_t) {
            auto self = weak.lock();
            if (!self) return;
            self->mainTableView_->headerEndRefreshing();
            self->mainTableView_->footerEndRefreshing();
            UIViewHelper::hideProgressHudInView(*self->view());
            UIViewHelper::showErrorWithStatus(message);
        });
}

int PayRecordViewController::numberOfRows(TableView&, int) { return static_cast<int>(dataSource_.size()); }

std::shared_ptr<TableViewCell> PayRecordViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataSource_.size()) return nullptr;
    auto cell = std::dynamic_pointer_cast<PayRecordCell>(tableView.dequeueReusableCell(PayRecordCell::kReuseIdentifier));
    if (!cell) cell = View::make<PayRecordCell>();
    cell->setModel(dataSource_[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double PayRecordViewController::heightForRow(TableView&, const IndexPath&) { return PayRecordCell::kHeight; }

} // namespace vk
