#include "share/ShareByAddrViewController.h"

#include "common/UIViewHelper.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "service/ADShareModuleData.h"
#include "share/SelectPersonCell.h"

namespace vk {

void ShareByAddrViewController::viewDidLoad() {
    AddressBookViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(Color::whiteColor());
    std::weak_ptr<ShareByAddrViewController> weak = weakSelfAs<ShareByAddrViewController>();
    navigationItem().setRightBarButtonItem(
        BarButtonItem::withTitle("确定", BarButtonItem::Style::Plain, [weak] {
            if (auto self = weak.lock()) self->submitClicked();
        }));
}

std::shared_ptr<TableViewCell> ShareByAddrViewController::cellForRow(TableView& tableView,
                                                                     const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SelectPersonCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = View::make<SelectPersonCell>(kCellIdentifier);
    const ABPersonModel* person = model().modelAt(indexPath.section, indexPath.row);
    if (!person) return cell;
    setRowTexts(*person, cell->nameLabel(), cell->phoneNumberLabel());
    cell->isSelectedBtn().setSelected(selection_.contains(*person));
    return cell;
}

void ShareByAddrViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    MainSearchBar()->endEditing();
    sectionAlertView()->setHidden(true);
    const ABPersonModel* person = model().modelAt(indexPath.section, indexPath.row);
    if (!person) return;
    selection_.toggle(*person);
    tableView.reloadData();
}

void ShareByAddrViewController::submitClicked() { requestSmsShareWithPhoneNo(); }

void ShareByAddrViewController::requestSmsShareWithPhoneNo() {
    const std::string numbers = selection_.joinedNumbers();
    if (numbers.empty()) {
        UIViewHelper::showWarningWithStatus(kNoChoice);
        return;
    }
    UIViewHelper::showProgressLoadingInView(*view());
    std::weak_ptr<ShareByAddrViewController> weak = weakSelfAs<ShareByAddrViewController>();
    ADShareModuleData::requestSmsShareWithPhoneNo(
        numbers, nullptr,
        [weak](const std::optional<RootModel>&) {
            auto self = weak.lock();
            if (!self) return;
            UIViewHelper::hideProgressHudInView(*self->view());
            UIViewHelper::showSuccessWithStatus(kShared);
            self->selection_.clear();
            self->MainTableView()->reloadData();
        },
        [weak](const std::string& message, std::int32_t code) {
            if (auto self = weak.lock()) UIViewHelper::hideProgressHudInView(*self->view());
            UIViewHelper::showProgressHudWithFailText(message, code);
        });
}

} // namespace vk
