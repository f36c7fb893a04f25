/*
 * Forwards each refresh call to the table handed in with setTableView, and does nothing while none
 * is set. The only state of its own is the footer's block, which initUpPullRefreshWithBlock keeps
 * so that setAutomaticallyRefresh can attach the footer again with the same block.
 */
#include "uncalled/BaseTableViewLogicViewController.h"

#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"

namespace vk {

void BaseTableViewLogicViewController::initDownPullRefreshWithBlock(Block block) {
    if (tableView_) tableView_->initDownPullRefreshWithBlock(std::move(block));
}

void BaseTableViewLogicViewController::initUpPullRefreshWithBlock(Block block) {
    // A copy is kept before the move below hands the block to the table.
    footerBlock_ = block;
    if (tableView_) tableView_->initUpPullRefreshWithBlock(std::move(block));
}

void BaseTableViewLogicViewController::headerBeginRefreshing() {
    if (tableView_) tableView_->headerBeginRefreshing();
}

void BaseTableViewLogicViewController::footerBeginRefreshing() {
    if (tableView_) tableView_->footerBeginRefreshing();
}

void BaseTableViewLogicViewController::headerEndRefreshing() {
    if (!tableView_) return;
    // A table without a header skips this step but still has its footer reset.
    if (auto header = tableView_->refreshHeader()) header->endRefreshing();
    tableView_->resetNoMoreData();
}

void BaseTableViewLogicViewController::footerEndRefreshing() {
    if (tableView_) tableView_->footerEndRefreshing();
}

void BaseTableViewLogicViewController::hiddenTableViewHeader() {
    if (!tableView_) return;
    if (auto header = tableView_->refreshHeader()) {
        header->endRefreshing();
        header->setHidden(true);
    }
}

void BaseTableViewLogicViewController::hiddenTableViewFooter() {
    if (tableView_) tableView_->hiddenTableViewFooter();
}

void BaseTableViewLogicViewController::showTableViewFooter() {
    if (tableView_) tableView_->showTableViewFooter();
}

void BaseTableViewLogicViewController::noticeNoMoreData() {
    if (tableView_) tableView_->noticeNoMoreData();
}

void BaseTableViewLogicViewController::resetNoMoreData() {
    if (tableView_) tableView_->resetNoMoreData();
}

void BaseTableViewLogicViewController::setAutomaticallyRefresh(bool automatic) {
    automaticallyRefresh_ = automatic;
    // It re-attaches only when a footer already exists, so a table without one gets no footer from
    // this call.
    if (tableView_ && tableView_->refreshFooter()) tableView_->initUpPullRefreshWithBlock(footerBlock_);
}

} // namespace vk
