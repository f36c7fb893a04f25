/*
 * Builds the daily sign-in screen inside a scroll view and fills it from three services. The
 * sign-in list gives the streak, the month total, the button's title and state, the signed days
 * and the reminder, and is read only when logged in. The rules text sets the scroll content's
 * height. The sign-in itself goes through the login gate and is sent as an errand; its success
 * disables the button, asks for the sign-in position's reward ad (which downloadImage offers) and
 * reads the list again after kReloadSeconds. The calendar reports its reminder switch here as
 * delegate, and the sign-wall button pushes SignWallViewController.
 */
#include "earn/SigninViewController.h"

#include "earn/SignWallViewController.h"
#include "model/UserGlobal.h"
#include "platform/core/Timer.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "service/ADShareModuleData.h"
#include "service/Errands.h"
#include "service/UserModuleData.h"
#include "text/BaseHelper.h"
#include "text/StringHelpers.h"
#include "widgets/ImageHelpers.h"
#include "widgets/RealLineView.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"
#include "wiring/AnalyticsHelper.h"
#include "wiring/CommandFailure.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {


const Color kSigninGrey = Color::gray();
const Color kRuleColor = Theme::darkGrey();

// Whole text in grey 14-point type, with the first occurrence of part in bold black 18-point type
// so the number stands out.
AttributedString highlighted(const std::string& text, const std::string& part) {
    return StringHelpers::attributedTextSourceString(text, part, Font::bold(18), Color::black(), Font::system(14),
                                                     kSigninGrey);
}

// A failed rules fetch is dropped; the rules label just stays empty.
void ignoreFailure(const std::string&, std::int32_t) {}

} // namespace

SigninViewController::SigninViewController() = default;


void SigninViewController::viewDidLoad() {
    RewardAdViewController::viewDidLoad();
    const Rect screen = Screen::main().bounds();
    const double W = screen.width;
    const double H = screen.height;
    setTitle(kTitle);
    view()->setBackgroundColor(Theme::groupedBackground());
    AnalyticsHelper::event("MakeMoneyBySign");
    ADArray_.clear();

    scrollView_ = View::make<ScrollView>(Rect{0, 0, W, H - Theme::kBarsHeight});
    scrollView_->setAlwaysBounceVertical(true);
    view()->addSubview(scrollView_);

    auto top = View::make(Rect{0, 0, W, 75});
    top->setBackgroundColor(Color::whiteColor());
    scrollView_->addSubview(top);
    daysLabel_ = View::make<Label>(Rect{10, 10, 140, 25});
    // Placeholder figures until the sign-in list arrives; a logged-out user keeps them, since no
    // list is asked for.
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
    signinBtn_->setBackgroundImage(ImageHelpers::imageWithColor(Theme::primary()));
    // A disabled button, as after today's sign-in, gets the other background.
    signinBtn_->setBackgroundImage(ImageHelpers::imageWithColor(Theme::disabledButton()), ControlState::Disabled);
    signinBtn_->setCornerRadius(4);
    signinBtn_->setClipsToBounds(true);
    signinBtn_->addAction(ControlEvent::TouchUpInside, scope().guard([this] { signinBtnClicked(); }));
    top->addSubview(signinBtn_);

    calendar_ = View::make<CalendarView>(Point{0, ViewHelpers::getEndYwith(*top, 10)});
    // The calendar holds its delegate through a weak_ptr, so it does not keep this screen alive.
    calendar_->setDelegate(std::weak_ptr<CalendarViewDelegate>(weakSelfAs<SigninViewController>()));
    scrollView_->addSubview(calendar_);

    // The list is asked for here only when logged in; otherwise it is next read after a successful
    // sign-in.
    if (UserGlobal::sharedUserGlobal().getIsLogin()) requestSignInList();

    signWallBtn_ = View::make<Button>(Rect{(W - 120) / 2, ViewHelpers::getEndYwith(*calendar_, 20), 120, 30});
    signWallBtn_->setTitle(kSignWallTitle);
    signWallBtn_->setTitleColor(Theme::link());
    signWallBtn_->setFont(Font::system(15));
    signWallBtn_->addAction(ControlEvent::TouchUpInside, scope().guard([this] { signWallBtnClicked(); }));
    // A test user gets no sign-wall button.
    signWallBtn_->setHidden(UserGlobal::sharedUserGlobal().getIsTestUser());
    scrollView_->addSubview(signWallBtn_);

    const double wallBottom = ViewHelpers::getEndYwith(*signWallBtn_, 0);
    // The rule line at wallBottom + 30 runs behind the title spanning wallBottom + 20 to + 40,
    // whose page-coloured background breaks the line around the text.
    scrollView_->addSubview(std::make_shared<RealLineView>(Rect{0, wallBottom + 30, W, 1}, kRuleColor));
    auto rulesTitle = View::make<Label>(Rect{(W - 100) / 2, wallBottom + 20, 100, 20});
    rulesTitle->setBackgroundColor(Theme::groupedBackground());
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

    // Provisional content height; requestRule stretches it once the rules text is known.
    scrollView_->setContentSize({W, wallBottom + 10});
    requestRule();
}

void SigninViewController::requestSignInList() {
    UIViewHelper::showProgressLoadingInView(*view());
    // The request lives in the screen's scope and ends with the screen; only the success path
    // hides the spinner, and failures go to commandFailure.
    scope().keep(UserModuleData::requestSignInList(nullptr, scope().guard([this](const SignInModel& model) {
                                                       UIViewHelper::hideProgressHudInView(*view());
                                                       showSignIn(model);
                                                   }),
                                                   commandFailure(*this)));
}

void SigninViewController::showSignIn(const SignInModel& model) {
    const std::string days = std::to_string(model.Days);
    daysLabel_->setAttributedText(highlighted("已连续签到: " + days + "天", days));
    const std::string total = Theme::amount(model.TotalMinute);
    timeLabel_->setAttributedText(highlighted("本月累计领取: " + total + "元", total));
    // A missing tip gives an empty title; the button is enabled only when today is not yet signed,
    // so no second sign-in starts from here the same day.
    signinBtn_->setTitle(model.tip.value_or(""));
    signinBtn_->setEnabled(!model.Today);
    // Notify only turns the switch on; a false value leaves it as it was.
    if (model.Notify) calendar_->setRemindBtnSelected(true);
    std::vector<std::string> dayTexts;
    for (const auto& date : model.SignInDateList) {
        const auto dash = date.SignInDate.rfind('-');
        // Keeps only what follows the last dash, e.g. a value ending "-07" gives "07"; a value
        // with no dash is passed whole.
        dayTexts.push_back(dash == std::string::npos ? date.SignInDate : date.SignInDate.substr(dash + 1));
    }
    calendar_->setSelectedDays(std::move(dayTexts));
}

void SigninViewController::signinBtnClicked() {
    UIViewHelper::needLoginFunctionWithAction(
        scope().guard([this] {
            UIViewHelper::showProgressLoadingInView(*view());
            // The sign-in is the user's: its reply is read (and the account read
            // again 3 seconds later) also after the screen has gone; the button,
            // the reward pop-up and the list belong to the screen.
            Errands::keep(UserModuleData::requestSignIn(
                nullptr, scope().guard([this](const std::optional<RootModel>&) {
                    // Disabled at once, so no second sign-in can be sent before the list is read
                    // again.
                    signinBtn_->setEnabled(false);
                    // The base class then calls downloadImage with the first ad of the reply.
                    requestPicAdvertList();
                    // Read again later, while the screen is still there.
                    scope().after(kReloadSeconds, [this] { requestSignInList(); }, Timer::Modes::Default);
                }),
                errandFailure(*this)));
        }),
        nullptr);
}

void SigninViewController::requestPicAdvertList() {
    requestRewardAds(AdvertPosSignIn);
}

void SigninViewController::downloadImage(const PicAdvertModel& ad) {
    offerReward(ad, "获得" + Theme::yuan(ad.Minute) + "赏金奖励");
}

void SigninViewController::requestRule() {
    scope().keep(ADShareModuleData::requestRuleWithAdvertPosID(
        AdvertPosSignIn, nullptr, scope().guard([this](const std::optional<RootModel>& rule) {
            if (!rule) return;
            const std::string text = rule->tip.value_or("");
            Rect frame = content_->frame();
            content_->setText(text);
            // The label's height is fitted to the wrapped text at its own width, and the scroll
            // content ends 70 points below it.
            frame.height = BaseHelper::getSizeWithString(text, Font::system(15), frame.width, 0).height;
            content_->setFrame(frame);
            scrollView_->setContentSize({scrollView_->frame().width, frame.maxY() + 70});
        }),
        ignoreFailure));
}

void SigninViewController::signWallBtnClicked() {
    // Without a navigation controller the tap does nothing.
    if (NavigationController* navigation = navigationController())
        navigation->push(ViewController::make<SignWallViewController>(), true);
}

void SigninViewController::remindBtnClicked(CalendarView& calendar, bool selected) {
    UIViewHelper::showProgressLoadingInView(*view());
    // Guarded so the spinner is hidden only while the screen lives, even though the errand
    // outlives it.
    std::function<void()> hideSpinner = scope().guard([this] { UIViewHelper::hideProgressHudInView(*view()); });
    Errands::keep(UserModuleData::requestSignInNotify(
        selected, nullptr,
        [hideSpinner](const std::optional<RootModel>&) {
            // This handler is not guarded, so the success status still shows after the screen has
            // gone.
            hideSpinner();
            UIViewHelper::showSuccessWithStatus(kRemindSetText);
        },
        // The service kept the old setting: so does the switch (the calendar's own scope
        // ends the block with the calendar).
        errandFailure(*this, calendar.scope().guard([&calendar, selected] {
            calendar.setRemindBtnSelected(!selected);
        }))));
}

} // namespace vk
