#include "earn/SigninViewController.h"

#include <cstdio>

#include "common/AnalyticsHelper.h"
#include "common/BaseHelper.h"
#include "common/ColorHelpers.h"
#include "common/ImageHelpers.h"
#include "common/RealLineView.h"
#include "common/StringHelpers.h"
#include "common/UIViewHelper.h"
#include "common/ViewHelpers.h"
#include "earn/SignWallViewController.h"
#include "model/UserGlobal.h"
#include "platform/core/Timer.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "service/ADShareModuleData.h"
#include "service/UserModuleData.h"

namespace vk {

namespace {


const Color kGroupedBackground = Color::rgba(0.937f, 0.937f, 0.957f);
const Color kGrey = Color::gray();
const Color kRuleColor = ColorHelpers::colorFromHexCode("#666666");

std::string format(const char* pattern, double value) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

AttributedString highlighted(const std::string& text, const std::string& part) {
    return StringHelpers::attributedTextSourceString(text, part, Font::bold(18), Color::black(), Font::system(14),
                                                     kGrey);
}

void ignoreFailure(const std::string&, std::int32_t) {}

} // namespace

SigninViewController::SigninViewController() = default;


void SigninViewController::viewDidLoad() {
    RewardAdViewController::viewDidLoad();
    const Rect screen = Screen::main().bounds();
    const double W = screen.width;
    const double H = screen.height;
    auto weak = weakSelfAs<SigninViewController>();

    setTitle(kTitle);
    view()->setBackgroundColor(kGroupedBackground);
    AnalyticsHelper::event("MakeMoneyBySign");
    ADArray_.clear();

    scrollView_ = View::make<ScrollView>(Rect{0, 0, W, H - 64});
    scrollView_->setAlwaysBounceVertical(true);
    view()->addSubview(scrollView_);

    auto top = View::make(Rect{0, 0, W, 75});
    top->setBackgroundColor(Color::whiteColor());
    scrollView_->addSubview(top);
    daysLabel_ = View::make<Label>(Rect{10, 10, 140, 25});
    daysLabel_->setAttributedText(highlighted("已连续签到: 0天", "0"));
    top->addSubview(daysLabel_);
    timeLabel_ = View::make<Label>(Rect{10, 40, 200, 25});
    timeLabel_->setAttributedText(highlighted("本月累计领取: 0元", "0.0"));
    top->addSubview(timeLabel_);
    signinBtn_ = View::make<Button>(Rect{W - 110, 15, 100, 45});
    signinBtn_->titleLabel()->setNumberOfLines(2);
    signinBtn_->titleLabel()->setAlignment(TextAlignment::Center);
    signinBtn_->setFont(Font::system(15));
    signinBtn_->setTitleColor(Color::whiteColor());
    signinBtn_->setBackgroundImage(ImageHelpers::imageWithColor(ColorHelpers::colorFromHexCode("#28a0ec")));
    signinBtn_->setBackgroundImage(ImageHelpers::imageWithColor(Color::white(0.704f)), ControlState::Disabled);
    signinBtn_->setCornerRadius(4);
    signinBtn_->setClipsToBounds(true);
    signinBtn_->setAction([weak] {
        if (auto self = weak.lock()) self->signinBtnClicked();
    });
    top->addSubview(signinBtn_);

    calendar_ = View::make<CalendarView>(Point{0, ViewHelpers::getEndYwith(*top, 10)});
    calendar_->setDelegate(std::weak_ptr<CalendarViewDelegate>(weakSelfAs<SigninViewController>()));
    scrollView_->addSubview(calendar_);

    if (UserGlobal::sharedUserGlobal().getIsLogin()) requestSignInList();

    signWallBtn_ = View::make<Button>(Rect{(W - 120) / 2, ViewHelpers::getEndYwith(*calendar_, 20), 120, 30});
    signWallBtn_->setTitle(kSignWallTitle);
    signWallBtn_->setTitleColor(Color::rgba(0.204f, 0.627f, 0.98f));
    signWallBtn_->setFont(Font::system(15));
    signWallBtn_->setAction([weak] {
        if (auto self = weak.lock()) self->signWallBtnClicked();
    });
    signWallBtn_->setHidden(UserGlobal::sharedUserGlobal().getIsTestUser());
    scrollView_->addSubview(signWallBtn_);

    const double wallBottom = ViewHelpers::getEndYwith(*signWallBtn_, 0);
    scrollView_->addSubview(std::make_shared<RealLineView>(Rect{0, wallBottom + 30, W, 1}, kRuleColor));
    auto rulesTitle = View::make<Label>(Rect{(W - 100) / 2, wallBottom + 20, 100, 20});
    rulesTitle->setBackgroundColor(kGroupedBackground);
    rulesTitle->setText(kRulesTitle);
    rulesTitle->setTextColor(kRuleColor);
    rulesTitle->setAlignment(TextAlignment::Center);
    rulesTitle->setFont(Font::system(15));
    scrollView_->addSubview(rulesTitle);

    content_ = View::make<Label>(Rect{15, ViewHelpers::getEndYwith(*rulesTitle, 10), W - 30, 30});
    content_->setFont(Font::system(15));
    content_->setNumberOfLines(0);
    content_->setTextColor(kRuleColor);
    scrollView_->addSubview(content_);

    scrollView_->setContentSize({W, wallBottom + 10});
    requestRule();
}

void SigninViewController::requestSignInList() {
    auto weak = weakSelfAs<SigninViewController>();
    UIViewHelper::showProgressLoadingInView(*view());
    UserModuleData::requestSignInList(
        nullptr,
        [weak](const SignInModel& model) {
            auto self = weak.lock();
            if (!self) return;
            UIViewHelper::hideProgressHudInView(*self->view());
            self->showSignIn(model);
        },
        [weak](const std::string& message, std::int32_t code) {
            auto self = weak.lock();
            if (!self) return;
            UIViewHelper::hideProgressHudInView(*self->view());
            UIViewHelper::showProgressHudWithFailText(message, code);
        });
}

void SigninViewController::showSignIn(const SignInModel& model) {
    const std::string days = std::to_string(model.Days);
    daysLabel_->setAttributedText(highlighted("已连续签到: " + days + "天", days));
    const std::string total = format("%.2f", model.TotalMinute);
    timeLabel_->setAttributedText(highlighted("本月累计领取: " + total + "元", total));
    signinBtn_->setTitle(model.tip.value_or(""));
    signinBtn_->setEnabled(!model.Today);
    if (model.Notify) calendar_->setRemindBtnSelected(true);
    std::vector<std::string> dayTexts;
    for (const auto& date : model.SignInDateList) {
        const auto dash = date.SignInDate.rfind('-');
        dayTexts.push_back(dash == std::string::npos ? date.SignInDate : date.SignInDate.substr(dash + 1));
    }
    calendar_->setSelectedDays(std::move(dayTexts));
}

void SigninViewController::signinBtnClicked() {
    auto weak = weakSelfAs<SigninViewController>();
    UIViewHelper::needLoginFunctionWithAction(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            UIViewHelper::showProgressLoadingInView(*self->view());
            UserModuleData::requestSignIn(
                nullptr,
                [weak](const std::optional<RootModel>&) {
                    auto self = weak.lock();
                    if (!self) return;
                    self->signinBtn_->setEnabled(false);
                    self->requestPicAdvertList();
                    // Read again later, while the screen is still there.
                    Timer::scheduled(kReloadSeconds, false, [weak](Timer&) {
                        if (auto screen = weak.lock()) screen->requestSignInList();
                    });
                },
                [weak](const std::string& message, std::int32_t code) {
                    auto self = weak.lock();
                    if (!self) return;
                    UIViewHelper::hideProgressHudInView(*self->view());
                    UIViewHelper::showProgressHudWithFailText(message, code);
                });
        },
        nullptr);
}

void SigninViewController::requestPicAdvertList() {
    requestRewardAds(AdvertPosSignIn);
}

void SigninViewController::downloadImage(const PicAdvertModel& ad) {
    offerReward(ad, format("获得%.2f元赏金奖励", ad.Minute));
}

void SigninViewController::requestRule() {
    auto weak = weakSelfAs<SigninViewController>();
    ADShareModuleData::requestRuleWithAdvertPosID(
        AdvertPosSignIn, nullptr,
        [weak](const std::optional<RootModel>& rule) {
            auto self = weak.lock();
            if (!self || !rule) return;
            const std::string text = rule->tip.value_or("");
            Rect frame = self->content_->frame();
            self->content_->setText(text);
            frame.height = BaseHelper::getSizeWithString(text, Font::system(15), frame.width, 0).height;
            self->content_->setFrame(frame);
            self->scrollView_->setContentSize({self->scrollView_->frame().width, frame.maxY() + 70});
        },
        ignoreFailure);
}

void SigninViewController::signWallBtnClicked() {
    if (NavigationController* navigation = navigationController())
        navigation->push(ViewController::make<SignWallViewController>(), true);
}

void SigninViewController::remindBtnClicked(CalendarView& calendar, bool selected) {
    auto weak = weakSelfAs<SigninViewController>();
    std::weak_ptr<CalendarView> weakCalendar = calendar.weakSelfAs<CalendarView>();
    UIViewHelper::showProgressLoadingInView(*view());
    UserModuleData::requestSignInNotify(
        selected, nullptr,
        [weak](const std::optional<RootModel>&) {
            auto self = weak.lock();
            if (!self) return;
            UIViewHelper::hideProgressHudInView(*self->view());
            UIViewHelper::showSuccessWithStatus("签到提醒设置成功");
        },
        [weak, weakCalendar, selected](const std::string& message, std::int32_t code) {
            auto self = weak.lock();
            if (!self) return;
            UIViewHelper::hideProgressHudInView(*self->view());
            UIViewHelper::showProgressHudWithFailText(message, code);
            // The service kept the old setting: so does the switch.
            if (auto shown = weakCalendar.lock()) shown->setRemindBtnSelected(!selected);
        });
}

} // namespace vk
