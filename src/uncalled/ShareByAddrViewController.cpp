/*
 * Adds ticking and sending to the contact list of AddressBookViewController. Rows are filled from
 * the base's model, each row's tick comes from selection_, and a tap changes the selection and
 * reloads the table. "确定" runs submitClicked, which joins the ticked numbers and hands the
 * SmsShare request to Errands. The screen's own clean-up runs through its scope guard.
 */
#include "uncalled/ShareByAddrViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Scope.h"
#include "service/ADShareModuleData.h"
#include "service/Errands.h"
#include "share/SelectPersonCell.h"
#include "wiring/CommandFailure.h"
#include "wiring/UIViewHelper.h"

namespace vk {

void ShareByAddrViewController::viewDidLoad() {
    AddressBookViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(Color::whiteColor());
    navigationItem().setRightBarButtonItem(
        BarButtonItem::withTitle("确定", BarButtonItem::Style::Plain, scope().guard([this] { submitClicked(); })));
}

std::shared_ptr<TableViewCell> ShareByAddrViewController::cellForRow(TableView& tableView,
                                                                     const IndexPath& indexPath) {
    // A dequeued cell of another type, or none, is replaced by a new SelectPersonCell.
    auto cell = std::dynamic_pointer_cast<SelectPersonCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = View::make<SelectPersonCell>(kCellIdentifier);
    const ABPersonModel* person = model().modelAt(indexPath.section, indexPath.row);
    if (!person) return cell;
    setRowTexts(*person, cell->nameLabel(), cell->phoneNumberLabel());
    // The tick is set on every fill, so a reused cell never shows the tick of the row it last
    // held.
    cell->isSelectedBtn().setSelected(selection_.contains(*person));
    return cell;
}

void ShareByAddrViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    MainSearchBar()->endEditing();
    sectionAlertView()->setHidden(true);
    const ABPersonModel* person = model().modelAt(indexPath.section, indexPath.row);
    if (!person) return;
    // The whole table is reloaded, so every visible tick is read again from selection_.
    selection_.toggle(*person);
    tableView.reloadData();
}

void ShareByAddrViewController::submitClicked() { requestSmsShareWithPhoneNo(); }

void ShareByAddrViewController::requestSmsShareWithPhoneNo() {
    const std::string numbers = selection_.joinedNumbers();
    // An empty join shows kNoChoice, and no request or spinner is started.
    if (numbers.empty()) {
        UIViewHelper::showWarningWithStatus(kNoChoice);
        return;
    }
    UIViewHelper::showProgressLoadingInView(*view());
    // The invitations are the user's errand: "分享成功" shows also after the
    // picker has gone; its spinner and ticks are the picker's.
    std::function<void()> onScreen = scope().guard([this] {
        UIViewHelper::hideProgressHudInView(*view());
        selection_.clear();
        MainTableView()->reloadData();
    });
    // Errands keeps the request alive. Failures go through errandFailure for this screen.
    Errands::keep(ADShareModuleData::requestSmsShareWithPhoneNo(
        numbers, nullptr,
        [onScreen](const std::optional<RootModel>&) {
            onScreen();
            UIViewHelper::showSuccessWithStatus(kShared);
        },
        errandFailure(*this)));
}

} // namespace vk
