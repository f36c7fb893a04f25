/*
 * Shows the stored call records in a table that serves as its own data source and delegate.
 * createViews builds the table and starts readRecords, which reads on a background queue and
 * returns the result to the main queue; there it either fills records_ and reloads, or adds the
 * unreadable label. Deletions never change the read list: each deleted record's index goes into
 * the sorted deleted_, and recordAt maps a visible row past those indices. A tap remembers the
 * record's name and number for the call-way sheet and opens the calling overlay.
 */
#include "call/CallRecordViewController.h"

#include <algorithm>

#include "call/CallRecordCell.h"
#include "calling/CallingView.h"
#include "model/CallHistoryDBHelper.h"
#include "platform/core/Queue.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "widgets/Theme.h"
#include "wiring/UIViewHelper.h"

namespace vk {

void CallRecordViewController::createViews() {
    const Rect screen = Screen::main().bounds();
    view()->setBackgroundColor(Color::whiteColor());
    tableView_ = View::make<TableView>(Rect{0, 0, screen.width, screen.height - Theme::kBarsHeight},
                                       TableView::Style::Plain);
    tableView_->setDeleteButtonTitle(kDeleteTitle);
    tableView_->setDataSource(weakSelfAs<CallRecordViewController>());
    tableView_->setDelegate(weakSelfAs<CallRecordViewController>());
    view()->addSubview(tableView_);
    readRecords();
}

void CallRecordViewController::readRecords() {
    // Runs on the main queue. A failed read leaves records_ null, so the table keeps zero rows
    // under the label.
    auto take = scope().guard([this](const Result<CallHistoryDBHelper::Records>& read) {
        if (read) {
            records_ = read.value();
            tableView_->reloadData();
            return;
        }
        const Rect screen = Screen::main().bounds();
        unreadableLabel_ = View::make<Label>(Rect{0, 40, screen.width, 30});
        unreadableLabel_->setText(kUnreadableText);
        unreadableLabel_->setTextColor(Color::gray());
        unreadableLabel_->setFont(Font::system(15));
        unreadableLabel_->setAlignment(TextAlignment::Center);
        view()->addSubview(unreadableLabel_);
    });
    // The read blocks on the database, so it runs on the global queue; the result is posted back
    // to the main queue before the table or any view is touched.
    Queue::global().async([take = std::move(take)] {
        auto read = CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecordsShared();
        Queue::main().async([take, read = std::move(read)] { take(read); });
    });
}

std::size_t CallRecordViewController::recordCount() const {
    // Zero until a successful read; after that, the read count minus the deletions.
    return records_ ? records_->size() - deleted_.size() : 0;
}

const CallHistoryModel* CallRecordViewController::recordAt(int row) const {
    // Rows outside the shown count give null, which also covers the time before the read finishes.
    if (row < 0 || static_cast<std::size_t>(row) >= recordCount()) return nullptr;
    // Past every deleted place at or before it.
    auto at = static_cast<std::size_t>(row);
    // With deleted_ holding 1 and 3, row 2 starts at 2, passes 1 and becomes 3, passes 3 and
    // becomes 4, then stops, so the row shows record 4.
    for (std::size_t gone : deleted_) {
        if (gone > at) break;
        ++at;
    }
    return &(*records_)[at];
}

std::vector<CallHistoryModel> CallRecordViewController::dataSource() const {
    std::vector<CallHistoryModel> shown;
    shown.reserve(recordCount());
    for (std::size_t row = 0; row < recordCount(); ++row) shown.push_back(*recordAt(static_cast<int>(row)));
    return shown;
}

int CallRecordViewController::numberOfRows(TableView&, int) { return static_cast<int>(recordCount()); }

std::shared_ptr<TableViewCell> CallRecordViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CallRecordCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = View::make<CallRecordCell>(kCellIdentifier);
    if (const CallHistoryModel* record = recordAt(indexPath.row)) cell->showRecord(*record);
    return cell;
}

bool CallRecordViewController::canEditRow(TableView&, const IndexPath& indexPath) {
    return recordAt(indexPath.row) != nullptr;
}

void CallRecordViewController::commitDelete(TableView& tableView, const IndexPath& indexPath) {
    const CallHistoryModel* record = recordAt(indexPath.row);
    if (!record) return;
    // The row is removed only after the database delete succeeds; on failure the swipe's button is
    // hidden and the row stays.
    if (!CallHistoryDBHelper::sharedCallHistoryDBHelper().delRecordAtTableWith(record->recordID)) {
        tableView.hideDeleteButton(true);
        UIViewHelper::showErrorWithStatus(kDeleteFailedText);
        return;
    }
    // The record's index in the read list, taken from its address. upper_bound keeps deleted_
    // sorted, which recordAt relies on.
    const auto place = static_cast<std::size_t>(record - records_->data());
    deleted_.insert(std::upper_bound(deleted_.begin(), deleted_.end(), place), place);
    tableView.deleteRows({indexPath});
}

double CallRecordViewController::heightForRow(TableView&, const IndexPath&) { return CallRecordCell::kHeight; }

void CallRecordViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const CallHistoryModel* record = recordAt(indexPath.row);
    if (!record) return;
    // Stored for buttonClicked, which places the call once the sheet is answered. An absent name
    // becomes empty, which the overlay turns into the stranger name.
    phoneName_ = record->CallNoName.value_or("");
    phoneNumber_ = record->CallNo;
    CallingView::open(phoneName_, phoneNumber_, weakSelfAs<CallRecordViewController>());
}

// Uses the name and number stored by the last tap, not the current table state.
void CallRecordViewController::buttonClicked(CallWaysSheetView&, int index) {
    CallWaysSheetView::placeCall(index, phoneName_, phoneNumber_, weakSelfAs<CallRecordViewController>());
}

} // namespace vk
