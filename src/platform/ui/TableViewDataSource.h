#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"

namespace vk {

class TableView;
class TableViewCell;

// What a table shows. numberOfRows and cellForRow are required; the rest
// have defaults.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSections(TableView& tableView) { (void)tableView; return 1; }
    virtual int numberOfRows(TableView& tableView, int section) = 0;
    // Usually tableView.dequeueReusableCell(id), else a new cell. A nullptr
    // leaves the row empty.
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) = 0;

    // The header's text when the delegate gives no header view ("" for none).
    virtual std::string titleForHeader(TableView& tableView, int section) {
        (void)tableView;
        (void)section;
        return {};
    }

    // The titles of the index bar at the right edge (none: no bar).
    virtual std::vector<std::string> sectionIndexTitles(TableView& tableView) {
        (void)tableView;
        return {};
    }
    // The section to show when the index entry at `index` is touched; -1
    // leaves the list where it is. By default the section at the same place.
    virtual int sectionForSectionIndexTitle(TableView& tableView, const std::string& title, int index) {
        (void)tableView;
        (void)title;
        return index;
    }

    // Swipe to delete: rows that answer true show a delete button on a left
    // swipe; a tap on it calls commitDelete, which removes the item from the
    // data and then calls tableView.deleteRows (or reloadData).
    virtual bool canEditRow(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return false;
    }
    virtual void commitDelete(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
};

} // namespace vk
