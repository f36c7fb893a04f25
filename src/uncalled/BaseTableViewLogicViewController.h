#pragma once

#include <functional>
#include <memory>

#include "screens/BaseViewController.h"
#include "widgets/QVRefreshTableView.h"

namespace vk {

// A screen around one refreshing table, which the screen makes and hands in
// with setTableView: thin wrappers over the table's pull-down header and
// pull-up footer. Every wrapper does nothing while there is no table.
class BaseTableViewLogicViewController : public BaseViewController {
public:
    using Block = QVRefreshTableView::Block;

    const std::shared_ptr<QVRefreshTableView>& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<QVRefreshTableView> tableView) { tableView_ = std::move(tableView); }

    // Attach a pull-down header (a pull-up footer) that runs the block, or
    // the target's member function (the target held weakly).
    void initDownPullRefreshWithBlock(Block block);
    void initUpPullRefreshWithBlock(Block block);
    template <class T>
    void initDownPullRefreshWithTarget(std::weak_ptr<T> target, void (T::*action)()) {
        initDownPullRefreshWithBlock(QVRefreshTableView::targetBlock(std::move(target), action));
    }
    template <class T>
    void initUpPullRefreshWithTarget(std::weak_ptr<T> target, void (T::*action)()) {
        initUpPullRefreshWithBlock(QVRefreshTableView::targetBlock(std::move(target), action));
    }

    void headerBeginRefreshing();
    void footerBeginRefreshing();
    // Ends the header's refreshing, then takes the footer out of its
    // no-more-data state.
    void headerEndRefreshing();
    void footerEndRefreshing();
    // End that control's refreshing, then hide it.
    void hiddenTableViewHeader();
    void hiddenTableViewFooter();
    void showTableViewFooter();
    // Ends the footer's loading with no more data / back to idle.
    void noticeNoMoreData();
    void resetNoMoreData();
    // Keeps the flag and attaches the footer again with its block.
    void setAutomaticallyRefresh(bool automatic);
    bool automaticallyRefresh() const { return automaticallyRefresh_; }

private:
    std::shared_ptr<QVRefreshTableView> tableView_;
    Block footerBlock_;
    bool automaticallyRefresh_ = false;
};

} // namespace vk
