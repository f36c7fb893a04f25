/*
 * Shows the personal centre as a grouped table and sends each tapped row to its screen or action.
 * Rows are built lazily from the globally held user on the first data-source call after a reset.
 * Login, logout and user-change notifications reset them and reload the table. didSelectRow turns
 * the row's settingStyle back into a PersonalCenterRows action, and perform carries it out. The
 * merchant switch re-sends the login with the held user's stored credentials and lets the user
 * pick an account.
 */
#include "account/PersonalCenterViewController.h"

#include <utility>

#include "account/SelectRoleView.h"
#include "account/ServicePageScreen.h"
#include "account/SettingRowCell.h"
#include "account/SettingViewController.h"
#include "account/UserPwdViewController.h"
#include "model/UserGlobal.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "screens/BaseWebViewController.h"
#include "service/Errands.h"
#include "service/ServiceNames.h"
#include "service/Session.h"
#include "service/UserModuleData.h"
#include "widgets/Theme.h"
#include "wiring/AnalyticsHelper.h"
#include "wiring/CommandFailure.h"
#include "wiring/ScreenRegistry.h"
#include "wiring/UIViewHelper.h"

namespace vk {

PersonalCenterViewController::PersonalCenterViewController() = default;
PersonalCenterViewController::~PersonalCenterViewController() = default;

void PersonalCenterViewController::viewDidLoad() {
    setTitle(kTitle);
    AnalyticsHelper::event("PersonalCenter");
    // The logout too: a user who is gone is not shown.
    for (const char* name : {notification::login, notification::userInfoChanged, notification::logout})
        scope().observe(name, [this](const Notification&) { updateUIByUserInfoChanged(); });
    BaseViewController::viewDidLoad();
}

void PersonalCenterViewController::createViews() {
    const Rect screen = Screen::main().bounds();
    // The table's height is the screen minus Theme::kBarsHeight.
    tableView_ = View::make<TableView>(Rect{0, 0, screen.width, screen.height - Theme::kBarsHeight},
                                       TableView::Style::Grouped);
    tableView_->setRowHeight(SettingRowCell::kRowHeight);
    auto self = weakSelfAs<PersonalCenterViewController>();
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    view()->addSubview(tableView_);
}

void PersonalCenterViewController::updateUIByUserInfoChanged() {
    // built_ is cleared so the next dataSource() call rebuilds. Before createViews there is no
    // table to reload, and the rows are built on first use anyway.
    dataSource_.clear();
    built_ = false;
    if (tableView_) tableView_->reloadData();
}

const std::vector<std::vector<SettingModel>>& PersonalCenterViewController::dataSource() {
    if (!built_) {
        // Rows come from the user held at this moment; a null user gives the logged-out rows.
        auto user = UserGlobal::sharedUserGlobal().userModel();
        dataSource_ = PersonalCenterRows::make(user.get());
        built_ = true;
    }
    return dataSource_;
}

const SettingModel& PersonalCenterViewController::getModelWithIndexPath(const IndexPath& indexPath) {
    // at() throws for a section or row outside the built rows instead of reading past them.
    return dataSource().at(size_t(indexPath.section)).at(size_t(indexPath.row));
}

int PersonalCenterViewController::numberOfSections(TableView&) { return int(dataSource().size()); }

int PersonalCenterViewController::numberOfRows(TableView&, int section) {
    const auto& sections = dataSource();
    // A section out of range answers 0 rows rather than throwing.
    return section >= 0 && size_t(section) < sections.size() ? int(sections[size_t(section)].size()) : 0;
}

std::shared_ptr<TableViewCell> PersonalCenterViewController::cellForRow(TableView& tableView,
                                                                       const IndexPath& indexPath) {
    return SettingRowCell::make(tableView, getModelWithIndexPath(indexPath));
}

double PersonalCenterViewController::heightForRow(TableView&, const IndexPath&) { return SettingRowCell::kRowHeight; }
double PersonalCenterViewController::heightForHeader(TableView&, int) { return SettingRowCell::kHeaderHeight; }
double PersonalCenterViewController::heightForFooter(TableView&, int) { return SettingRowCell::kFooterHeight; }

void PersonalCenterViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // settingStyle holds the action the row was built with in PersonalCenterRows.
    perform(PersonalCenterRows::Action(getModelWithIndexPath(indexPath).settingStyle));
}

void PersonalCenterViewController::push(std::shared_ptr<ViewController> screen) {
    // A null screen and a missing navigation controller both do nothing.
    if (!screen) return;
    if (NavigationController* navigation = navigationController()) navigation->push(std::move(screen), true);
}

void PersonalCenterViewController::perform(PersonalCenterRows::Action action) {
    NavigationController* navigation = navigationController();
    switch (action) {
    case PersonalCenterRows::kTalkTime:
        // For the test user the talk-time row does nothing.
        if (!UserGlobal::sharedUserGlobal().getIsTestUser()) push(ScreenRegistry::make(Route::Recharge));
        return;
    case PersonalCenterRows::kRewardBalance: push(ScreenRegistry::make(Route::Bills)); return;
    case PersonalCenterRows::kLevel:
        // The level page is pushed directly. The analytics event is sent even when there is no
        // navigation controller.
        if (navigation) navigation->push(ServicePageScreen::make(kLevelPage), true);
        AnalyticsHelper::event("AccountLevle");
        return;
    case PersonalCenterRows::kMyTasks: push(ScreenRegistry::make(Route::MyTasks)); return;
    case PersonalCenterRows::kSwitchAccount:
        AnalyticsHelper::event("ChangeAccount");
        // Switching account opens the login screens with no completion.
        UIViewHelper::showLoginViewControllerWithCompletion(nullptr);
        return;
    case PersonalCenterRows::kSwitchMerchant:
        AnalyticsHelper::event("ChangeBusiness");
        requestLogIn();
        return;
    case PersonalCenterRows::kChangePassword: {
        // The navigation controller is looked up again when the action runs, not when the row is
        // tapped.
        auto openForm = scope().guard([this] {
            NavigationController* navigation = navigationController();
            if (!navigation) return;
            auto form = ViewController::make<UserPwdViewController>();
            form->setVcType(UserPwdForm::kChangePassword);
            navigation->push(std::move(form), true);
        });
        UIViewHelper::needLoginFunctionWithAction(openForm, nullptr);
        return;
    }
    case PersonalCenterRows::kSettings:
        if (navigation) navigation->push(ViewController::make<SettingViewController>(), true);
        return;
    }
}

void PersonalCenterViewController::requestLogIn() {
    auto user = UserGlobal::sharedUserGlobal().userModel();
    if (!user) {
        // No phone number or credential to ask with: log in first.
        UIViewHelper::showLoginViewControllerWithCompletion(nullptr);
        return;
    }
    UIViewHelper::showProgressLoadingInView(*view());
    // The switch is the user's errand: the picker (over the window) and the
    // switch to the merchant chosen there happen also after the screen has
    // gone; only the spinner is the screen's.
    std::function<void()> hideSpinner = scope().guard([this] { UIViewHelper::hideProgressHudInView(*view()); });
    std::function<void(const UserModel&)> store =
        scope().guardOr([this](const UserModel& account) { setUser(account); },
                        [](const UserModel& account) { Session::begin(account); });
    // Logs in again with the stored phone number and the stored Password field, passed as they are
    // without hashing them again here.
    Errands::keep(UserModuleData::requestLogIn(
        user->ConsumerNo, user->Password, nullptr,
        [hideSpinner, store](const std::vector<UserModel>& accounts) {
            if (accounts.empty()) {  // the request road reports no rows as a failure
                hideSpinner();
                return;
            }
            // Even a single account goes through pickAccount, which gets the store and
            // spinner-hiding callbacks.
            SelectRoleView::pickAccount(accounts, store, hideSpinner);
        },
        errandFailure(*this)));
}

void PersonalCenterViewController::setUser(UserModel user) {
    // Unlike the login screen's setUser, nothing is dismissed, so the personal centre stays on
    // screen.
    Session::begin(std::move(user));
    UIViewHelper::hideProgressHudInView(*view());
}

} // namespace vk
