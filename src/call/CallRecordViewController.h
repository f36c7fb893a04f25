#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calling/CallWaysSheetView.h"
#include "calling/CallingViewDelegate.h"
#include "model/CallHistoryModel.h"
#include "platform/ui/TableView.h"
#include "screens/BaseViewController.h"

namespace vk {

class Label;

// The call records, oldest first, read once when the view loads (off the
// main thread: the list fills when they are read): a tap calls the record's
// number again through the calling overlay; a swipe deletes the record, and
// its row leaves the list only when the database deleted it. A database
// that cannot be opened shows "通话记录读取失败". The records are the list
// every reader of the database shares, never a copy of it.
class CallRecordViewController : public BaseViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public CallingViewDelegate,
                                 public CallWaysSheetViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "CallRecordViewControllerCell";
    static constexpr const char* kUnreadableText = "通话记录读取失败";
    static constexpr const char* kDeleteFailedText = "删除失败";
    static constexpr const char* kDeleteTitle = "删除";

    CallRecordViewController() = default;

    const std::shared_ptr<TableView>& tableView() const { return tableView_; }
    // The records shown, in order (a copy).
    std::vector<CallHistoryModel> dataSource() const;
    // Whether the records are read.
    bool isLoaded() const { return records_ != nullptr || unreadableLabel_ != nullptr; }
    // The name and number of the last tapped record.
    const std::string& phoneName() const { return phoneName_; }
    const std::string& phoneNumber() const { return phoneNumber_; }
    // The message over the list when the records cannot be read; nullptr
    // otherwise.
    const std::shared_ptr<Label>& unreadableLabel() const { return unreadableLabel_; }

    int numberOfRows(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    bool canEditRow(TableView& tableView, const IndexPath& indexPath) override;
    void commitDelete(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
    // The call-way sheet's choice for the last tapped record.
    void buttonClicked(CallWaysSheetView& sheet, int index) override;

protected:
    void createViews() override;

private:
    void readRecords();
    // The record a row shows; nullptr out of range.
    const CallHistoryModel* recordAt(int row) const;
    std::size_t recordCount() const;

    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<Label> unreadableLabel_;
    // The records as read, shared with the other readers, and the places in
    // it of those deleted since (in order).
    std::shared_ptr<const std::vector<CallHistoryModel>> records_;
    std::vector<std::size_t> deleted_;
    std::string phoneName_;
    std::string phoneNumber_;
};

} // namespace vk
