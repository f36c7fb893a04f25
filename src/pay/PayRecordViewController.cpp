/*
 * Shows the user's recharge records as a paged, refreshable table. viewDidLoad builds the table,
 * makes the controller its data source and delegate, and requests page 1. Pull-down resets
 * currentPage_ to 1, while pull-up requests the page currentPage_ already points to. Each
 * successful answer replaces or extends dataSource_, advances currentPage_ and tells the footer
 * when the last page has come. numberOfRows and cellForRow read only dataSource_.
 */
#include "pay/PayRecordViewController.h"

#include "pay/PayRecordCell.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "service/PayModuleData.h"
#include "service/ServiceFailure.h"
#include "widgets/QVRefreshTableView.h"
#include "widgets/Theme.h"
#include "wiring/UIViewHelper.h"

namespace vk {

PayRecordViewController::PayRecordViewController() { setTitle(kTitle); }

PayRecordViewController::~PayRecordViewController() = default;

QVRefreshTableView& PayRecordViewController::mainTableView() {
    // Touching view() first loads the view, so viewDidLoad has created mainTableView_ before it is
    // dereferenced.
    view();
    return *mainTableView_;
}

void PayRecordViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    const Rect screen = Screen::main().bounds();
    // The table fills the screen below the status and navigation bars.
    mainTableView_ = View::make<QVRefreshTableView>(Rect{0, 0, screen.width, screen.height - Theme::kBarsHeight});
    mainTableView_->registerCell(PayRecordCell::kReuseIdentifier, [] { return View::make<PayRecordCell>(); });
    // shared_from_this needs the controller to be owned by a shared_ptr; the table gets shared
    // pointers to it as data source and delegate.
    auto self = std::dynamic_pointer_cast<PayRecordViewController>(shared_from_this());
    mainTableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    mainTableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    mainTableView_->initDownPullRefreshWithBlock(scope().guard([this] {
        currentPage_ = 1;
        requestPayList();
    }));
    mainTableView_->initUpPullRefreshWithBlock(scope().guard([this] { requestPayList(); }));
    view()->addSubview(mainTableView_);
    currentPage_ = 1;
    requestPayList();
}

void PayRecordViewController::requestPayList() {
    UIViewHelper::showProgressLoadingInView(*view());
    scope().keep(PayModuleData::requestPayList(
        kAllPayTypes, currentPage_, nullptr,
        scope().guard([this](const std::optional<PayRecordModel>& page) {
            UIViewHelper::hideProgressHudInView(*view());
            mainTableView_->headerEndRefreshing();
            mainTableView_->footerEndRefreshing();
            if (page) {
                model_ = *page;
                if (currentPage_ == 1) {
                    dataSource_.clear();
                    mainTableView_->resetNoMoreData();
                }
                // currentPage_ moves only on a successful answer that carries a page. After page 2
                // arrives, a pull-up asks for page 3, while a failure or an empty answer repeats
                // the same page.
                ++currentPage_;
                // With page 3 of total 3 the footer shows there is no more data; a later page 1
                // re-enables it through resetNoMoreData.
                if (page->page >= page->total) mainTableView_->noticeNoMoreData();
                dataSource_.insert(dataSource_.end(), page->OrderList.begin(), page->OrderList.end());
            }
            // The table reloads even when no page came, after the refresh controls were ended
            // above.
            mainTableView_->reloadData();
        }),
        scope().guard([this](const std::string& message, std::int32_t code) {
            mainTableView_->headerEndRefreshing();
            mainTableView_->footerEndRefreshing();
            UIViewHelper::hideProgressHudInView(*view());
            // A reply that ended the login: the session-expiry alert speaks for it.
            if (code != service_failure::kSessionEndedCode) UIViewHelper::showErrorWithStatus(message);
        })));
}

int PayRecordViewController::numberOfRows(TableView&, int) { return static_cast<int>(dataSource_.size()); }

std::shared_ptr<TableViewCell> PayRecordViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    // Rows outside dataSource_ get no cell.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataSource_.size()) return nullptr;
    auto cell = std::dynamic_pointer_cast<PayRecordCell>(tableView.dequeueReusableCell(PayRecordCell::kReuseIdentifier));
    // A new cell is made when dequeuing gives nothing or a cell of another type.
    if (!cell) cell = View::make<PayRecordCell>();
    cell->setModel(dataSource_[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double PayRecordViewController::heightForRow(TableView&, const IndexPath&) { return PayRecordCell::kHeight; }

} // namespace vk
