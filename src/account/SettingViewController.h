#pragma once

#include <memory>
#include <vector>

#include "account/SettingRows.h"
#include "model/SettingModel.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "screens/BaseViewController.h"

namespace vk {

class BaseAlertView;
class TableView;

// The settings: the app's version with the upgrade check, the help centre,
// the beginner's guide, feedback and the about page. The rows are built
// once per screen, for the user held when they are first shown.
class SettingViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static constexpr const char* kTitle = "设置";

    SettingViewController();
    ~SettingViewController() override;

    void viewDidLoad() override;

    const std::vector<SettingModel>& dataSource();
    const std::shared_ptr<TableView>& tableView() const { return tableView_; }
    // The prompt of the last upgrade check, while it shows.
    std::shared_ptr<BaseAlertView> upgradePrompt() const { return upgradePrompt_.lock(); }

    // Asks the service whether an upgrade is offered; an offer shows the
    // upgrade prompt (always with both buttons), anything else a message.
    void checkUpgrade();

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForHeader(TableView& tableView, int section) override;
    double heightForFooter(TableView& tableView, int section) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

protected:
    void createViews() override;

private:
    std::vector<SettingModel> dataSource_;
    bool built_ = false;
    std::shared_ptr<TableView> tableView_;
    // The prompt lives while it shows on the window; the screen only looks at it.
    std::weak_ptr<BaseAlertView> upgradePrompt_;
};

} // namespace vk
