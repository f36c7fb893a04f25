/*
 * Builds the balance screen in createViews: two round labels for the reward and talk-time
 * balances, a centred withdrawal button, and three bill pages under the title strip from
 * DetailedPagesViewController. createEvents wires the button to cashingOutBtnClicked and refills
 * the circles on userInfoChanged. On login it asks for the account again and reloads the
 * withdrawals page from page 1. showBalances reads the held user from UserGlobal on every call.
 */
#include "earn/DetailedBillViewController.h"

#include "earn/CashingOutViewController.h"
#include "earn/DetailedBillTableView.h"
#include "model/UserGlobal.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "service/ServiceNames.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"
#include "wiring/AnalyticsHelper.h"

namespace vk {

namespace {

constexpr double kCircleSize = 120;
constexpr double kStripY = 200;
constexpr double kStripHeight = 44;

std::shared_ptr<Label> makeCircle(const Rect& frame) {
    auto label = View::make<Label>(frame);
    label->setTextColor(Color::whiteColor());
    label->setAlignment(TextAlignment::Center);
    label->setNumberOfLines(2);
    label->setFont(Font::system(17));
    label->setBackgroundColor(Theme::billAccent());
    // Half the width as the radius, with clipping, turns the 120-point square into a circle.
    label->setCornerRadius(frame.width / 2);
    label->setClipsToBounds(true);
    return label;
}

} // namespace

DetailedBillViewController::DetailedBillViewController() { setTitle("我的余额"); }

std::string DetailedBillViewController::moneyText(double money) {
    return "赏金\n" + Theme::yuan(money);
}

std::string DetailedBillViewController::minuteText(const std::string& minute) { return "话费\n" + minute; }

void DetailedBillViewController::createViews() {
    AnalyticsHelper::event("BountyBalance");
    const Rect screen = Screen::main().bounds();
    const double W = screen.width;
    const double H = screen.height;
    View& root = *view();

    moneyLabel_ = makeCircle({30, 20, kCircleSize, kCircleSize});
    root.addSubview(moneyLabel_);
    // The right circle sits at W - 150, leaving 30 points to the right edge, which mirrors the
    // left circle's x of 30.
    minuteLabel_ = makeCircle({W - 150, 20, kCircleSize, kCircleSize});
    root.addSubview(minuteLabel_);
    // Fills the circles now, before any notification arrives, so they show the held user's values
    // at once.
    showBalances();

    // Centred horizontally, at (375 - 120) / 2 = 127.5 on a 375-point screen, with its y taken
    // from the money circle through getEndYwith with argument 5.
    cashingOutButton_ = View::make<Button>(Rect{(W - 120) / 2, ViewHelpers::getEndYwith(*moneyLabel_, 5), 120, 40});
    cashingOutButton_->setBackgroundColor(Color::whiteColor());
    cashingOutButton_->setTitle("提现");
    cashingOutButton_->setTitleColor(Theme::billAccent());
    cashingOutButton_->setTitleColor(Color::gray(), ControlState::Highlighted);
    cashingOutButton_->setImage(Image::named("common_dialog_icon_pay"));
    cashingOutButton_->setImageEdgeInsets({0, 0, 0, 15});
    cashingOutButton_->setBorder(1, Theme::billAccent());
    cashingOutButton_->setCornerRadius(5);
    cashingOutButton_->setClipsToBounds(true);
    root.addSubview(cashingOutButton_);

    addPages({0, kStripY, root.frame().width, kStripHeight}, {"自己赚", "粉丝赚", "提现明细"},
             {0, kStripY + kStripHeight, W, H - Theme::kBarsHeight - kStripY - kStripHeight},
             [](size_t index, const Rect& frame) -> std::shared_ptr<DetailedListView> {
                 // Indexes 0, 1 and 2 become bill types 1, 2 and 3, so the page order must follow
                 // the titles' order.
                 return DetailedBillTableView::create(frame, BillTypeSelfEarned + index);
             });
}

void DetailedBillViewController::createEvents() {
    cashingOutButton_->addAction(ControlEvent::TouchUpInside, scope().guard([this] { cashingOutBtnClicked(); }));
    // A withdrawal went through: the balances and the withdrawals changed.
    scope().observe(notification::login, [this](const Notification&) {
        requestAccountInfo();
        // BillTypeWithdrawals - 1 is index 2, the third page, whose list restarts at page 1.
        billPage(BillTypeWithdrawals - 1).refresh();
    });
    scope().observe(notification::userInfoChanged, [this](const Notification&) { showBalances(); });
}

void DetailedBillViewController::showBalances() {
    auto user = UserGlobal::sharedUserGlobal().userModel();
    // With no user held, the circles read a zero amount and an empty talk time.
    moneyLabel_->setText(moneyText(user ? user->Money : 0));
    minuteLabel_->setText(minuteText(user ? user->SMinute : std::string()));
}

DetailedBillTableView& DetailedBillViewController::billPage(size_t index) const {
    return static_cast<DetailedBillTableView&>(page(index));
}

void DetailedBillViewController::cashingOutBtnClicked() {
    if (NavigationController* navigation = navigationController())
        navigation->push(ViewController::make<CashingOutViewController>(), true);
}

} // namespace vk
