#pragma once

#include <memory>

#include "model/SettingModel.h"

namespace vk {

class TableView;
class TableViewCell;

// The cell of the personal centre's and the settings' rows: the title at
// the left in 16-point text, the value at the right in 14-point text, a
// disclosure indicator when the row's style asks for one.
struct SettingRowCell {
    static constexpr const char* kReuseIdentifier = "SettingVCCell";
    static constexpr double kRowHeight = 50;
    static constexpr double kFooterHeight = 10;
    // No visible section header.
    static constexpr double kHeaderHeight = 0.00001;

    static std::shared_ptr<TableViewCell> make(TableView& tableView, const SettingModel& row);
};

} // namespace vk
