#pragma once

#include <memory>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace vk {

class TableView;
class View;

// How a table looks and what happens on taps. Every method has a default;
// the scroll methods come from ScrollViewDelegate.
class TableViewDelegate : public virtual ScrollViewDelegate {
public:
    // A height the table works out itself (headers and footers).
    static constexpr double automaticDimension = -1;

    ~TableViewDelegate() override = default;

    // By default the table's rowHeight().
    virtual double heightForRow(TableView& tableView, const IndexPath& indexPath);
    // By default automaticDimension: the table's sectionHeaderHeight() /
    // sectionFooterHeight() when set, else a height for the style and title.
    virtual double heightForHeader(TableView& tableView, int section) {
        (void)tableView;
        (void)section;
        return automaticDimension;
    }
    virtual double heightForFooter(TableView& tableView, int section) {
        (void)tableView;
        (void)section;
        return automaticDimension;
    }
    // A header or footer view of the section (nullptr: the title, if any).
    // Asked when the section comes into view.
    virtual std::shared_ptr<View> viewForHeader(TableView& tableView, int section) {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<View> viewForFooter(TableView& tableView, int section) {
        (void)tableView;
        (void)section;
        return nullptr;
    }

    // A tap selected the row (after the row before it was deselected).
    virtual void didSelectRow(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    // A tap on another row deselected this one.
    virtual void didDeselectRow(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    // The finger that touched the section index lifted (or the touch was
    // cancelled).
    virtual void sectionIndexTouchEnded(TableView& tableView) { (void)tableView; }
};

} // namespace vk
