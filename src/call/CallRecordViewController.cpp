#include "call/CallRecordViewController.h"

#include "call/CallHistoryDBHelper.h"
#include "call/CallRecordCell.h"
#include "call/CallingView.h"
#include "common/Theme.h"
#include "common/UIViewHelper.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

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

    auto records = CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecords();
    if (records) {
        dataSource_ = std::move(records).value();
    } else {
        unreadableLabel_ = View::make<Label>(Rect{0, 40, screen.width, 30});
        unreadableLabel_->setText(kUnreadableText);
        unreadableLabel_->setTextColor(Color::gray());
        unreadableLabel_->setFont(Font::system(15));
        unreadableLabel_->setAlignment(TextAlignment::Center);
        view()->addSubview(unreadableLabel_);
    }
    tableView_->reloadData();
}

int CallRecordViewController::numberOfRows(TableView&, int) { return static_cast<int>(dataSource_.size()); }

std::shared_ptr<TableViewCell> CallRecordViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CallRecordCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = View::make<CallRecordCell>(kCellIdentifier);
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < dataSource_.size())
        cell->showRecord(dataSource_[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

bool CallRecordViewController::canEditRow(TableView&, const IndexPath& indexPath) {
    return indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < dataSource_.size();
}

void CallRecordViewController::commitDelete(TableView& tableView, const IndexPath& indexPath) {
    if (!canEditRow(tableView, indexPath)) return;
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (!CallHistoryDBHelper::sharedCallHistoryDBHelper().delRecordAtTableWith(dataSource_[index].recordID)) {
        tableView.hideDeleteButton(true);
        UIViewHelper::showErrorWithStatus(kDeleteFailedText);
        return;
    }
    dataSource_.erase(dataSource_.begin() + static_cast<std::ptrdiff_t>(index));
    tableView.deleteRows({indexPath});
}

double CallRecordViewController::heightForRow(TableView&, const IndexPath&) { return CallRecordCell::kHeight; }

void CallRecordViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataSource_.size()) return;
    const CallHistoryModel& record = dataSource_[static_cast<std::size_t>(indexPath.row)];
    phoneName_ = record.CallNoName.value_or("");
    phoneNumber_ = record.CallNo;
    CallingView::open(phoneName_, phoneNumber_, weakSelfAs<CallRecordViewController>());
}

void CallRecordViewController::buttonClicked(CallWaysSheetView&, int index) {
    CallWaysSheetView::placeCall(index, phoneName_, phoneNumber_, weakSelfAs<CallRecordViewController>());
}

} // namespace vk
