/*
 * Fills a reusable Value1 table cell from one SettingModel: its title on the left, its value on
 * the right, and an accessory chosen by the row's style.
 */
#include "account/SettingRowCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace vk {

std::shared_ptr<TableViewCell> SettingRowCell::make(TableView& tableView, const SettingModel& row) {
    auto cell = tableView.dequeueReusableCell(kReuseIdentifier);
    // Fonts are set only when a cell is created; a reused cell keeps them, so only its texts and
    // accessory change here.
    if (!cell) {
        cell = View::make<TableViewCell>(TableViewCell::Style::Value1, kReuseIdentifier);
        cell->textLabel()->setFont(Font::system(16));
        cell->detailTextLabel()->setFont(Font::system(14));
    }
    cell->textLabel()->setText(row.title);
    cell->detailTextLabel()->setText(row.value);
    // The accessory is set on every call, so a reused cell from a disclosure row does not keep its
    // arrow on a plain row.
    cell->setAccessoryType(row.style == SettingModel::kStyleDisclosure ? TableViewCell::Accessory::DisclosureIndicator
                                                                       : TableViewCell::Accessory::None);
    return cell;
}

} // namespace vk
