#pragma once

#include "platform/ui/TableViewCell.h"

namespace vk {

// The base of the app's own table cells: a platform cell that changes
// nothing of its looks or its selection.
class BaseTableViewCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
};

} // namespace vk
