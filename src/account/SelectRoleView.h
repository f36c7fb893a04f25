#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/UserModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace vk {

class Label;
class TableView;

// The merchant picker: a dimmed cover over the whole key window with a white
// box listing the accounts of one phone number, one row per merchant (at
// most three show at once, the rest scroll). The whole cover is one button:
// a tap on the dimmed area outside the box closes the picker without a
// choice. The picker removes itself from the window before it reports.
class SelectRoleView : public Button, public TableViewDataSource, public TableViewDelegate {
public:
    // The chosen row, or kNoChoice when the dimmed area was tapped.
    using SelectBlock = std::function<void(std::int64_t row)>;
    static constexpr std::int64_t kNoChoice = -1;

    static constexpr double kRowHeight = 50;
    static constexpr int kVisibleRows = 3;
    static constexpr double kHeaderHeight = 48;
    static constexpr double kLineHeight = 2;
    static constexpr double kBoxInset = 30;
    static constexpr const char* kTitle = "    切换商家";
    static constexpr const char* kCellIdentifier = "SelectRoleView";

    // A picker the size of the screen, already on the key window (nothing
    // is added when there is no key window).
    static std::shared_ptr<SelectRoleView> create();
    // A new picker for the accounts: `chosen` hears the account picked,
    // `cancelled` a tap on the dimmed area.
    static void pickAccount(std::vector<UserModel> accounts, std::function<void(const UserModel&)> chosen,
                            std::function<void()> cancelled);

    SelectRoleView();
    ~SelectRoleView() override;

    // Keeps a copy of the rows and of the block, sizes the box for the row
    // count and loads the list.
    void showSelectRoleViewWithRoles(const std::vector<UserModel>& roles, SelectBlock block);

    // The dimmed area was tapped: the picker leaves, then the block hears
    // kNoChoice.
    void clickedSelf();

    const std::shared_ptr<View>& containerView() const { return containerView_; }
    const std::shared_ptr<TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::vector<UserModel>& dataSource() const { return dataSource_; }

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

protected:
    // Only a touch that began on the dimmed area itself counts as a tap on
    // the picker; touches in the box are not passed on to it.
    void didTouchUpInside(const Touch& touch) override;

private:
    void layoutBox();
    // Leaves the window and then calls the block (copied first: leaving may
    // end the picker's life) with `row`.
    void finish(std::int64_t row);

    std::shared_ptr<View> containerView_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> line_;
    std::shared_ptr<TableView> mainTableView_;
    std::vector<UserModel> dataSource_;
    SelectBlock selectBlock_;
};

} // namespace vk
