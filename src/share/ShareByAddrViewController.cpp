/*
 * Turns the address-book picker into a multi-select SMS invitation. Each row tap toggles the
 * person in selection_ and reloads the table so the tick boxes follow it. The right bar button
 * sends the joined numbers of every selected person as one SMS share request through
 * ADShareModuleData.
 */
#include "share/ShareByAddrViewController.h"

#include "common/CommandFailure.h"
#include "common/UIViewHelper.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Scope.h"
#include "service/ADShareModuleData.h"
#include "share/SelectPersonCell.h"

namespace vk {

void ShareByAddrViewController::viewDidLoad() {
    AddressBookViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(Color::whiteColor());
    // The button's action is guarded by the screen's scope.
    navigationItem().setRightBarButtonItem(
        BarButtonItem::withTitle("确定", BarButtonItem::Style::Plain, scope().guard([this] { submitClicked(); })));
}

std::shared_ptr<TableViewCell> ShareByAddrViewController::cellForRow(TableView& tableView,
                                                                     const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SelectPersonCell>(tableView.dequeueReusableCell(kCellIdentifier));
    // A dequeued cell of another type fails the cast, and a new SelectPersonCell is made.
    if (!cell) cell = View::make<SelectPersonCell>(kCellIdentifier);
    const ABPersonModel* person = model().modelAt(indexPath.section, indexPath.row);
    // With no person at that index, the cell is returned without its texts or tick being set.
    if (!person) return cell;
    setRowTexts(*person, cell->nameLabel(), cell->phoneNumberLabel());
    cell->isSelectedBtn().setSelected(selection_.contains(*person));
    return cell;
}

void ShareByAddrViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // A tap also ends search editing and hides the section alert before the toggle.
    MainSearchBar()->endEditing();
    sectionAlertView()->setHidden(true);
    const ABPersonModel* person = model().modelAt(indexPath.section, indexPath.row);
    if (!person) return;
    selection_.toggle(*person);
    tableView.reloadData();
}

void ShareByAddrViewController::submitClicked() { requestSmsShareWithPhoneNo(); }

void ShareByAddrViewController::requestSmsShareWithPhoneNo() {
    // Empty when nothing is selected, which warns with kNoChoice and sends nothing.
    const std::string numbers = selection_.joinedNumbers();
    if (numbers.empty()) {
        UIViewHelper::showWarningWithStatus(kNoChoice);
        return;
    }
    UIViewHelper::showProgressLoadingInView(*view());
    scope().send([&] {
        ADShareModuleData::requestSmsShareWithPhoneNo(
            numbers, nullptr,
            scope().guard([this](const std::optional<RootModel>&) {
                UIViewHelper::hideProgressHudInView(*view());
                UIViewHelper::showSuccessWithStatus(kShared);
                // On success the selection is cleared and the table reloaded so every tick
                // disappears; failures go to commandFailure.
                selection_.clear();
                MainTableView()->reloadData();
            }),
            commandFailure(*this));
    });
}

} // namespace vk
