#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "account/PersonalCenterRows.h"
#include "model/SettingModel.h"
#include "model/UserModel.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "screens/BaseViewController.h"

namespace vk {

class TableView;

// The personal centre: the held user's balances, level, phone number and
// merchant in a grouped list, leading to recharge, balance, tasks, the
// level page, the login screens, the merchant switch, the change of
// password and the settings. Opened for everyone, logged in or not. The
// rows follow the held user: rebuilt on every login, logout and change of
// the user's values.
class PersonalCenterViewController : public BaseViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate {
public:
    static constexpr const char* kTitle = "个人中心";
    static constexpr const char* kLevelPage = "dj";

    PersonalCenterViewController();
    ~PersonalCenterViewController() override;

    void viewDidLoad() override;

    // Drops the rows and reloads the list from the held user.
    void updateUIByUserInfoChanged();
    // The rows, built from the held user on first use.
    const std::vector<std::vector<SettingModel>>& dataSource();
    const SettingModel& getModelWithIndexPath(const IndexPath& indexPath);
    const std::shared_ptr<TableView>& tableView() const { return tableView_; }

    // The merchant switch: the held user's accounts through the merchant
    // picker (also for one account). Sends nothing while nobody is logged
    // in: the login screens come instead.
    void requestLogIn();
    // The store sequence of a login, without leaving this screen.
    void setUser(UserModel user);

    // TableViewDataSource / TableViewDelegate
    int numberOfSections(TableView& tableView) override;
    int numberOfRows(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForHeader(TableView& tableView, int section) override;
    double heightForFooter(TableView& tableView, int section) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

protected:
    void createViews() override;

private:
    void perform(PersonalCenterRows::Action action);
    void push(std::shared_ptr<ViewController> screen);

    std::vector<std::vector<SettingModel>> dataSource_;
    bool built_ = false;
    std::shared_ptr<TableView> tableView_;
};

} // namespace vk
