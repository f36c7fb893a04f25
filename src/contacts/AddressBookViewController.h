#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calling/CallWaysSheetView.h"
#include "calling/CallingViewDelegate.h"
#include "contacts/AddressBookListModel.h"
#include "platform/core/LatestJob.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "screens/BaseViewController.h"

namespace vk {

class Label;

// The contact list: a search bar ("搜索 | N位联系人"), the address book's
// people in groups by initial letter with the index "A" to "Z" at the side
// (a touched letter shows big in an orange disc while the finger stays on
// the index), the matches of a search with the
// searched text in red, and a tap on a row that places the call through the
// calling overlay. The address book is read once, when the view loads,
// off the main thread: the list fills as the groups come, and a search
// matches off the main thread too, the list showing the last matches until
// the new ones are there. A book without access leaves the list empty; one
// that cannot be read says why over the empty list.
class AddressBookViewController : public BaseViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public SearchBarDelegate,
                                  public CallingViewDelegate,
                                  public CallWaysSheetViewDelegate {
public:
    static constexpr double kHeaderHeight = 25;
    static constexpr double kRowHeight = 44;
    static constexpr const char* kCellIdentifier = "mainTableViewCell";

    AddressBookViewController() = default;

    const std::shared_ptr<SearchBar>& MainSearchBar() const { return searchBar_; }
    const std::shared_ptr<TableView>& MainTableView() const { return tableView_; }
    const std::shared_ptr<Label>& sectionAlertView() const { return sectionAlertView_; }
    const AddressBookListModel& model() const { return model_; }
    // Why the address book could not be read, over the empty list; nullptr
    // when it was read (or access was refused).
    const std::shared_ptr<Label>& unreadableLabel() const { return unreadableLabel_; }

    // The name and number of the last tapped row.
    const std::string& phoneName() const { return phoneName_; }
    const std::string& phoneNumber() const { return phoneNumber_; }

    // TableViewDataSource
    int numberOfSections(TableView& tableView) override;
    int numberOfRows(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    std::vector<std::string> sectionIndexTitles(TableView& tableView) override;
    int sectionForSectionIndexTitle(TableView& tableView, const std::string& title, int index) override;
    // TableViewDelegate
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForHeader(TableView& tableView, int section) override;
    std::shared_ptr<View> viewForHeader(TableView& tableView, int section) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ScrollView& scrollView) override;
    void sectionIndexTouchEnded(TableView& tableView) override;
    // SearchBarDelegate
    void searchBarTextDidBeginEditing(SearchBar& bar) override;
    void searchBarTextDidChange(SearchBar& bar, const std::string& text) override;
    // The call-way sheet's choice for the last tapped row.
    void buttonClicked(CallWaysSheetView& sheet, int index) override;

protected:
    void createViews() override;
    // A row's texts into its two labels, in the labels' own font and colour:
    // grouped, last and first name and the number; searched, the composite
    // name and the number with the first match of the search in red.
    void setRowTexts(const ABPersonModel& person, Label& name, Label& number) const;

private:
    void readAddressBook();
    // The list and its count, after the groups changed.
    void showGroups();
    // Matches off the main thread; shows them unless the text changed since.
    void startSearch(AddressBookListModel::Search search);
    void showUnreadable(const std::string& why);
    void hideSectionAlert();
    // The overlay for the last tapped row; a row without a number calls nobody.
    void callTappedContact();

    AddressBookListModel model_;
    std::shared_ptr<SearchBar> searchBar_;
    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<Label> sectionAlertView_;
    std::shared_ptr<Label> unreadableLabel_;
    LatestJob searching_;
    std::string phoneName_;
    std::string phoneNumber_;
};

} // namespace vk
