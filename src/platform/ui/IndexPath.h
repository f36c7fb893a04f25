#pragma once

#include <compare>

namespace vk {

// A row of a table section, or an item of a collection section. Ordered by
// section, then row.
struct IndexPath {
    int section = 0;
    int row = 0;

    int item() const { return row; }
    static IndexPath forRow(int row, int section) { return {section, row}; }
    static IndexPath forItem(int item, int section) { return {section, item}; }

    auto operator<=>(const IndexPath&) const = default;
};

} // namespace vk
