/*
 * Drives one paged list: start builds the refreshing table and sends page 1, and refresh, loadMore
 * and requestPage all go through the subclass's send. Each reply lands in took or failed, and both
 * first call replied to count the request down and end the pull animations. Rows live in
 * PagedRows, and the table reads them back through numberOfRows and cellForRow.
 */
#include "earn/DetailedListView.h"

#include <utility>

#include "earn/DetailedBillCell.h"
#include "platform/ui/Scope.h"
#include "service/ServiceFailure.h"
#include "widgets/QVRefreshTableView.h"
#include "wiring/UIViewHelper.h"

namespace vk {

DetailedListView::DetailedListView(const Rect& frame) : View(frame) {}

DetailedListView::~DetailedListView() = default;

void DetailedListView::start() {
    tableView_ = View::make<QVRefreshTableView>(bounds(), TableView::Style::Plain);
    // The table's data source and delegate: held weakly, as every table holds them.
    auto weak = weakSelfAs<DetailedListView>();
    tableView_->setDataSource(weak);
    tableView_->setDelegate(weak);
    tableView_->setRowHeight(DetailedBillCell::kRowHeight);
    tableView_->registerCell(DetailedBillCell::kReuseIdentifier,
                             [] { return View::make<DetailedBillCell>(); });
    // An empty footer: no separators under the last row.
    auto footer = View::make(Rect{0, 0, bounds().width, 0});
    footer->setBackgroundColor(Color::whiteColor());
    tableView_->setTableFooterView(footer);
    tableView_->initDownPullRefreshWithBlock(scope().guard([this] { refresh(); }));
    tableView_->initUpPullRefreshWithBlock(scope().guard([this] { loadMore(); }));
    addSubview(tableView_);
    requestPage(1);
}

void DetailedListView::refresh() { requestPage(1); }

void DetailedListView::loadMore() { requestPage(rows_.nextPage()); }

void DetailedListView::requestPage(std::int64_t page) {
    UIViewHelper::showProgressLoadingInView(*this);
    // Counts the requests in flight so the spinner outlives an early reply: a pull-down during the
    // first load makes 2, and the spinner stays until both have replied.
    ++pending_;
    scope().keep(send(page, scope().guard([this, page](std::optional<Page> reply) { took(page, reply); }),
                      scope().guard([this](const std::string& message, std::int32_t code) { failed(message, code); })));
}

void DetailedListView::replied() {
    if (pending_ > 0) --pending_;
    if (pending_ == 0) UIViewHelper::hideProgressHudInView(*this);
    tableView_->headerEndRefreshing();
    tableView_->footerEndRefreshing();
}

void DetailedListView::took(std::int64_t askedPage, const std::optional<Page>& page) {
    replied();
    if (page) {
        // Both the page asked for and the page the reply names go to PagedRows, which decides
        // where the lines land.
        rows_.take(askedPage, page->page, page->total, page->lines);
        if (rows_.noMoreData()) tableView_->noticeNoMoreData();
    }
    // Reloads after every reply, also when the reply made no model.
    tableView_->reloadData();
}

void DetailedListView::failed(const std::string& message, std::int32_t code) {
    replied();
    // A reply that ended the login: the session-expiry alert speaks for it.
    if (code != service_failure::kSessionEndedCode) UIViewHelper::showErrorWithStatus(message);
}

int DetailedListView::numberOfRows(TableView&, int) { return static_cast<int>(rows_.rows().size()); }

std::shared_ptr<TableViewCell> DetailedListView::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<DetailedBillCell>(
        tableView.dequeueReusableCell(DetailedBillCell::kReuseIdentifier));
    const auto& lines = rows_.rows();
    // A failed dequeue, or a row outside the stored lines, returns the cell as it was dequeued,
    // unfilled.
    if (!cell || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= lines.size()) return cell;
    const Line& line = lines[static_cast<size_t>(indexPath.row)];
    cell->setRow(line.name, line.amount, line.time);
    return cell;
}

// Matches the fixed row height set on the table in start.
double DetailedListView::heightForRow(TableView&, const IndexPath&) { return DetailedBillCell::kRowHeight; }

} // namespace vk
