/*
 * The settings screen: a grouped table whose rows come from SettingRows, with each tap dispatched
 * on the row's action. The three page rows push a service web page, feedback pushes the feedback
 * screen, and the version row runs an upgrade check. dataSource() builds the rows on first use and
 * caches them under built_, so every table callback reads the same list.
 */
#include "account/SettingViewController.h"

#include <utility>

#include "account/FeedBackViewController.h"
#include "account/ServicePageScreen.h"
#include "account/SettingRowCell.h"
#include "model/UpdateVersionModel.h"
#include "model/UserGlobal.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "screens/BaseAlertView.h"
#include "screens/BaseWebViewController.h"
#include "screens/UpgradePrompt.h"
#include "service/ReplyReader.h"
#include "service/SystemModuleData.h"
#include "text/StringHelpers.h"
#include "widgets/Theme.h"
#include "wiring/AnalyticsHelper.h"
#include "wiring/AppInfo.h"
#include "wiring/CommandFailure.h"
#include "wiring/UIViewHelper.h"

namespace vk {

SettingViewController::SettingViewController() = default;
SettingViewController::~SettingViewController() = default;

void SettingViewController::viewDidLoad() {
    setTitle(kTitle);
    AnalyticsHelper::event("Setting");
    BaseViewController::viewDidLoad();
}

void SettingViewController::createViews() {
    const Rect screen = Screen::main().bounds();
    // The table takes the screen's height less Theme::kBarsHeight.
    tableView_ = View::make<TableView>(Rect{0, 0, screen.width, screen.height - Theme::kBarsHeight},
                                       TableView::Style::Grouped);
    tableView_->setRowHeight(SettingRowCell::kRowHeight);
    auto self = weakSelfAs<SettingViewController>();
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    view()->addSubview(tableView_);
}

const std::vector<SettingModel>& SettingViewController::dataSource() {
    // Whichever table callback runs first triggers the build. The test-user flag is read only at
    // that moment.
    if (!built_) {
        dataSource_ = SettingRows::make(UserGlobal::sharedUserGlobal().getIsTestUser(), AppInfo::appVersion(),
                                        AppInfo::displayName());
        built_ = true;
    }
    return dataSource_;
}

int SettingViewController::numberOfRows(TableView&, int) { return int(dataSource().size()); }

std::shared_ptr<TableViewCell> SettingViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    // at() throws std::out_of_range for a row past the list instead of reading beyond it.
    return SettingRowCell::make(tableView, dataSource().at(size_t(indexPath.row)));
}

double SettingViewController::heightForRow(TableView&, const IndexPath&) { return SettingRowCell::kRowHeight; }
double SettingViewController::heightForHeader(TableView&, int) { return SettingRowCell::kHeaderHeight; }
double SettingViewController::heightForFooter(TableView&, int) { return SettingRowCell::kFooterHeight; }

void SettingViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    // The selection is cleared with animation, so the row's highlight does not remain when the
    // screen is shown again.
    tableView.deselectRow(indexPath, true);
    // settingStyle holds the number SettingRows::make stored. For example, 10 is kHelpCentre,
    // which pageFor maps to the "help" page.
    const auto action = SettingRows::Action(dataSource().at(size_t(indexPath.row)).settingStyle);
    NavigationController* navigation = navigationController();
    switch (action) {
    case SettingRows::kBeginnersGuide:
    case SettingRows::kHelpCentre:
    case SettingRows::kAbout:
        // Without a navigation controller a page row or the feedback row does nothing.
        if (navigation) navigation->push(ServicePageScreen::make(SettingRows::pageFor(action)), true);
        return;
    case SettingRows::kVersion: checkUpgrade(); return;
    case SettingRows::kFeedback:
        if (navigation) navigation->push(ViewController::make<FeedBackViewController>(), true);
        return;
    }
}

void SettingViewController::checkUpgrade() {
    // The spinner shown here is hidden in the success handler; failures go to
    // commandFailure(*this).
    UIViewHelper::showProgressLoadingInView(*view());
    scope().keep(SystemModuleData::requestCheckUpgradeWithVersion(
        AppInfo::appVersion(), nullptr,
        scope().guard([this](const std::optional<UpdateVersionModel>& update) {
            UIViewHelper::hideProgressHudInView(*view());
            // An offer without a text to show is no offer a person can read.
            if (!update || StringHelpers::isNullOrEmpty(update->tip)) {
                UIViewHelper::showErrorWithStatus(service_failure::kUnreadableText);
                return;
            }
            // Only a weak pointer is kept, so upgradePrompt() returns null once the prompt has
            // gone from the window.
            upgradePrompt_ = UpgradePrompt::show(*update, UpgradePrompt::Force::ignored);
        }),
        commandFailure(*this)));
}

} // namespace vk
