/*
 * A form screen for registration, password change or password reset, chosen by vcType_.
 * createViews stacks icon-and-field rows in a scroll view to suit the type, adding a code button
 * on the phone forms and a help button beside the invite code; createEvents connects the buttons.
 * Submitting reads input(), validates it with UserPwdForm, and sends the matching request.
 * Registration then logs in on its own and hands the account to the login screen beneath; a
 * password change ends the session and brings up the login screens; a reset pops back. After a
 * code is sent, the code button counts down once a second through timerMaxSeconds_.
 */
#include "account/UserPwdViewController.h"

#include <algorithm>
#include <utility>

#include "account/LogInViewController.h"
#include "account/SelectRoleView.h"
#include "model/UserGlobal.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/crypto/Digest.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "screens/UIAlertViewBlock.h"
#include "service/ADShareModuleData.h"
#include "service/Errands.h"
#include "service/ReplyReader.h"
#include "service/ServiceNames.h"
#include "service/Session.h"
#include "service/UserModuleData.h"
#include "widgets/QVImageValueView.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"
#include "wiring/AnalyticsHelper.h"
#include "wiring/CommandFailure.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

constexpr Size kFieldIconSize{20, 20};
// Each row starts one point above the previous row's bottom, so neighbouring rows share a point of
// height.
constexpr double kRowOverlap = 1;
constexpr double kCodeButtonWidth = 77;
constexpr double kCodeButtonHeight = 27;
constexpr double kCodeButtonRight = 6;
constexpr double kCodeButtonTop = 11;
// The password fields end this much before the standard field (half of it).
constexpr double kPasswordInset = 10;
constexpr double kHelpButtonSize = 50;
constexpr double kSubmitTop = 70;
constexpr double kUserPwdSide = 10;

// Yields an empty string for a row this form type lacks. The empty string is static, so the
// returned reference stays valid.
const std::string& fieldText(const std::shared_ptr<QVImageValueView>& row) {
    static const std::string none;
    return row ? row->valueTextField()->text() : none;
}

} // namespace

UserPwdViewController::UserPwdViewController() = default;

UserPwdViewController::~UserPwdViewController() = default;

void UserPwdViewController::viewDidLoad() {
    // vcType_ must be set before the view loads. For example, kNewPassword gives code origin 1 and
    // any other type gives 0.
    codeFrom_ = UserPwdForm::codeFrom(vcType_);
    setTitle(UserPwdForm::title(vcType_));
    BaseViewController::viewDidLoad();
}

void UserPwdViewController::createViews() {
    View& root = *view();
    const double W = Screen::main().bounds().width;
    scrollView_ = View::make<ScrollView>(root.bounds());
    scrollView_->setShowsHorizontalScrollIndicator(false);
    root.addSubview(scrollView_);

    double top = 0;
    // addRow captures `top` by reference: it places each row at `top`, then moves `top` to that
    // row's bottom minus kRowOverlap, so rows stack in the order they are added.
    auto addRow = [&](const char* icon, const char* placeholder, double inset, std::size_t maxLength) {
        auto row = View::make<QVImageValueView>(Rect{0, top, W, kRowHeight}, kFieldIconSize, inset);
        row->iconImgView()->setImage(Image::named(icon));
        TextField& field = *row->valueTextField();
        field.setPlaceholder(placeholder);
        field.setFont(Font::system(16));
        field.setPlaceholderColor(Theme::lightGrey());
        field.setMaxLength(maxLength);
        scrollView_->addSubview(row);
        top = row->frame().maxY() - kRowOverlap;
        return row;
    };
    auto passwordRow = [&](const char* icon, const char* placeholder) {
        auto row = addRow(icon, placeholder, kPasswordInset, UserPwdForm::kPasswordMaxLength);
        row->valueTextField()->setSecureTextEntry(true);
        row->valueTextField()->setClearButtonMode(TextField::ViewMode::Always);
        return row;
    };

    if (UserPwdForm::hasPhoneAndCode(vcType_)) {
        phoneNV_ = addRow("vlk_login_num", "领取话费的手机号码", 0, UserPwdForm::kPhoneMaxLength);
        phoneNV_->valueTextField()->setKeyboardType(TextField::KeyboardType::PhonePad);
        // The phone field starts with phoneNumber_ already filled in.
        phoneNV_->valueTextField()->setText(phoneNumber_);

        verificationNV_ = addRow("vlk_login_security_code", "请输入验证码", 0, UserPwdForm::kCodeMaxLength);
        verificationNV_->valueTextField()->setKeyboardType(TextField::KeyboardType::PhonePad);
        // The field ends where the code button begins.
        TextField& code = *verificationNV_->valueTextField();
        // Example with W = 375: buttonX = 375 - 6 - 77 = 292, so the code field's width becomes
        // 292 - its x - 5.
        const double buttonX = W - kCodeButtonRight - kCodeButtonWidth;
        Rect codeFrame = code.frame();
        codeFrame.width = std::max(0.0, buttonX - codeFrame.x - 5);
        code.setFrame(codeFrame);

        // The button lives on the scroll view, not in the row, at the row's y plus 11.
        getCodeButton_ = View::make<Button>(Rect{buttonX, verificationNV_->frame().y + kCodeButtonTop,
                                                 kCodeButtonWidth, kCodeButtonHeight});
        getCodeButton_->setBackgroundColor(Theme::primary());
        getCodeButton_->setCornerRadius(4);
        getCodeButton_->setClipsToBounds(true);
        getCodeButton_->setTitle(kCodeButtonTitle);
        getCodeButton_->setTitleColor(Color::whiteColor());
        // The disabled colour is what shows during the count-down, when the button is disabled.
        getCodeButton_->setTitleColor(Theme::disabledTitle(), ControlState::Disabled);
        getCodeButton_->setFont(Font::system(14));
        scrollView_->addSubview(getCodeButton_);
    } else {
        oldPwdNV_ = passwordRow("vlk_old_password", "旧密码");
    }
    newPwdNV_ = passwordRow("vlk_new_password", "密码");
    confirmPwdNV_ = passwordRow("vlk_login_key", "确定密码");
    // This is read before the invite row is added, so for every form type the submit button is
    // placed from the confirm row's bottom.
    const double confirmBottom = confirmPwdNV_->frame().maxY();

    if (vcType_ == UserPwdForm::kRegistration) {
        // The field ends before the help button at the row's right end.
        const double fieldX = 10 + kFieldIconSize.width + 10;
        // The formula reduces to (50 + 40 - 20) / 2 = 35 whatever W is.
        const double inset = (W - kFieldIconSize.width - (W - kHelpButtonSize - fieldX)) / 2;
        inviteCodeNV_ = addRow("invite_code_icon", "请输入邀请码", inset, UserPwdForm::kInviteCodeMaxLength);
        inviteCodeNV_->valueTextField()->setClearButtonMode(TextField::ViewMode::Always);
        // The button is a subview of the invite row, so its frame is in the row's coordinates, at
        // the row's right end.
        inviteHelpButton_ = View::make<Button>(Rect{W - kHelpButtonSize, 0, kHelpButtonSize, kHelpButtonSize});
        inviteHelpButton_->setImage(Image::named("question_icon"));
        inviteCodeNV_->addSubview(inviteHelpButton_);
    }

    submitBtn_ = View::make<Button>(Rect{kUserPwdSide, confirmBottom + kSubmitTop, W - 2 * kUserPwdSide, kRowHeight});
    submitBtn_->setTitle(kSubmitTitle);
    submitBtn_->setTitleColor(Color::whiteColor());
    submitBtn_->setBackgroundColor(Theme::primary());
    submitBtn_->setCornerRadius(4);
    submitBtn_->setClipsToBounds(true);
    scrollView_->addSubview(submitBtn_);

    // The content is never shorter than the root view.
    scrollView_->setContentSize(
        {W, std::max(root.bounds().height, ViewHelpers::getEndYwith(*submitBtn_, kSubmitTop))});
}

void UserPwdViewController::createEvents() {
    using Tap = std::function<void()>;
    // The code and help buttons exist only on some form types, hence the null checks. The submit
    // button exists on every form.
    if (getCodeButton_)
        getCodeButton_->addAction(ControlEvent::TouchUpInside, Tap(scope().guard([this] { getVerificationCode(); })));
    if (inviteHelpButton_)
        inviteHelpButton_->addAction(ControlEvent::TouchUpInside, Tap(scope().guard([this] { codeBtnClicked(); })));
    submitBtn_->addAction(ControlEvent::TouchUpInside, Tap(scope().guard([this] { submitBtnClicked(); })));
}

UserPwdForm::Input UserPwdViewController::input() const {
    UserPwdForm::Input in;
    in.phone = fieldText(phoneNV_);
    in.code = fieldText(verificationNV_);
    in.oldPassword = fieldText(oldPwdNV_);
    in.newPassword = fieldText(newPwdNV_);
    in.confirmPassword = fieldText(confirmPwdNV_);
    in.inviteCode = fieldText(inviteCodeNV_);
    return in;
}

// ---- verification code -----------------------------------------------------------

void UserPwdViewController::getVerificationCode() {
    // Ending editing first closes the keyboard before a warning or the spinner shows.
    if (Responder* editing = Responder::firstResponder()) editing->resignFirstResponder();
    const std::string phone = fieldText(phoneNV_);
    if (auto warning = UserPwdForm::codeRequestMessage(phone)) {
        UIViewHelper::showWarningWithStatus(*warning);
        return;
    }
    UIViewHelper::showProgressLoadingInView(*view());
    // The success callback copies this wrapped callback, so the count-down start goes through
    // scope().guard rather than touching `this` directly.
    std::function<void()> counting = scope().guard([this] {
        UIViewHelper::hideProgressHudInView(*view());
        startDurationTimer();
    });
    Errands::keep(UserModuleData::requestGetRandomCode(phone, codeFrom_, nullptr,
                                                       [counting](const std::optional<RootModel>&) {
                                                           counting();
                                                           UIViewHelper::showSuccessWithStatus(kCodeSentText);
                                                       },
                                                       errandFailure(*this)));
}

void UserPwdViewController::startDurationTimer() {
    // A second successful request while a count-down runs does not start a second timer.
    if (durationTimer_) return;  // one count-down at a time
    // The first update runs at once, so the button changes without waiting a second.
    updateCodeButtonForCountBackwards();
    durationTimer_ = Timer::scheduled(1.0, true, scope().guard([this](Timer&) { countBackwards(); }));
}

void UserPwdViewController::countBackwards() { updateCodeButtonForCountBackwards(); }

// Trace with timerMaxSeconds_ at 2: the first call makes it 1 and shows "1秒", the next tick shows
// "0秒", and the tick after makes it -1, which stops the timer, re-enables the button and resets
// the counter.
void UserPwdViewController::updateCodeButtonForCountBackwards() {
    if (!getCodeButton_) return;
    getCodeButton_->setEnabled(false);
    getCodeButton_->setBackgroundColor(Theme::codeButtonCounting());
    --timerMaxSeconds_;
    if (timerMaxSeconds_ < 0) {
        stopDurationTimer();
        updateCodeButtonForNormal();
        return;
    }
    // Only the Disabled-state title changes, so the normal title returns by itself when the button
    // is enabled again.
    getCodeButton_->setTitle(std::to_string(timerMaxSeconds_) + "秒", ControlState::Disabled);
}

void UserPwdViewController::stopDurationTimer() {
    // Clearing the pointer is what lets startDurationTimer begin a new count-down.
    durationTimer_.reset();
}

void UserPwdViewController::updateCodeButtonForNormal() {
    // The counter is reset even when there is no code button.
    timerMaxSeconds_ = kCountDownSeconds;
    if (!getCodeButton_) return;
    getCodeButton_->setEnabled(true);
    getCodeButton_->setBackgroundColor(Theme::primary());
}

// ---- submission ----------------------------------------------------------------

void UserPwdViewController::submitBtnClicked() {
    const UserPwdForm::Input in = input();
    if (auto warning = UserPwdForm::validationMessage(vcType_, in)) {
        UIViewHelper::showWarningWithStatus(*warning);
        return;
    }
    // The spinner is shown before the request is chosen; each request path hides it on success.
    UIViewHelper::showProgressLoadingInView(*view());
    switch (vcType_) {
    case UserPwdForm::kRegistration: requestRegistry(in); break;
    case UserPwdForm::kChangePassword: requestChangePassword(in); break;
    case UserPwdForm::kNewPassword: requestResetPassword(in); break;
    }
}

std::function<void()> UserPwdViewController::hideSpinner() {
    return scope().guard([this] { UIViewHelper::hideProgressHudInView(*view()); });
}

void UserPwdViewController::requestRegistry(const UserPwdForm::Input& in) {
    // The spinner is shown again after the success message and stays up during the automatic
    // login.
    std::function<void()> showSpinner = scope().guard([this] { UIViewHelper::showProgressLoadingInView(*view()); });
    Errands::keep(UserModuleData::requestNewAccountWithPhoneNo(
        in.phone, in.newPassword, in.code, in.inviteCode, nullptr,
        [hidden = hideSpinner(), showSpinner, logIn = automaticLogIn(in.phone, in.newPassword)](
            const std::optional<RootModel>&) {
            hidden();
            UIViewHelper::showSuccessWithStatus(kRegisteredText);
            showSpinner();
            logIn();
        },
        errandFailure(*this)));
}

std::function<void()> UserPwdViewController::automaticLogIn(const std::string& phone, const std::string& password) {
    // If the automatic login fails, the failure is reported and the form is popped.
    BaseModuleData::FailureBlock failed = errandFailure(*this, [this] {
        if (NavigationController* navigation = navigationController()) navigation->pop(true);
    });
    // The request sends the MD5 hex of the password; the plain password is kept to store on the
    // account as enablePassWord.
    return [phone, password, store = storeThroughLoginScreen(), hidden = hideSpinner(), failed] {
        Errands::keep(UserModuleData::requestLogIn(
            phone, crypto::md5Hex(password), nullptr,
            [password, store, hidden](const std::vector<UserModel>& accounts) {
                hidden();
                if (accounts.empty()) return;  // the request road reports no rows as a failure
                UIViewHelper::showSuccessWithStatus(kLoggedInText);
                if (accounts.size() == 1) {
                    UserModel user = accounts.front();
                    user.enablePassWord = password;
                    store(std::move(user));
                    return;
                }
                // Several accounts open the picker: the chosen account goes to `store`, and a
                // cancellation calls `hidden` again.
                SelectRoleView::pickAccount(accounts, store, hidden);
            },
            failed));
    };
}

// The login screen is taken as the first controller on the navigation stack. Without one, the
// returned function only logs a warning.
std::function<void(UserModel)> UserPwdViewController::storeThroughLoginScreen() {
    NavigationController* navigation = navigationController();
    std::shared_ptr<LogInViewController> login;
    if (navigation && !navigation->viewControllers().empty())
        login = std::dynamic_pointer_cast<LogInViewController>(navigation->viewControllers().front());
    if (!login) {
        return [](UserModel) {
            log::warning("registration: no login screen under the form; the new account is not stored");
        };
    }
    // The closure holds a raw pointer, so it is wrapped in the login screen's own scope guard.
    return login->scope().guard([screen = login.get()](UserModel user) { screen->setUser(std::move(user)); });
}

void UserPwdViewController::requestChangePassword(const UserPwdForm::Input& in) {
    AnalyticsHelper::event("AlterPwd");
    // The second handler captures no `this`, so it can run without the form. Both end the session
    // with the new password and bring up the login screens.
    Errands::keep(UserModuleData::requestChangePassword(
        in.oldPassword, in.newPassword, nullptr,
        scope().guardOr(
            [this, newPassword = in.newPassword](const std::optional<RootModel>&) {
                UIViewHelper::hideProgressHudInView(*view());
                logOutAfterPasswordChange(newPassword);
            },
            [newPassword = in.newPassword](const std::optional<RootModel>&) {
                logOutAfterPasswordChangeWithoutForm(newPassword);
            }),
        errandFailure(*this)));
}

void UserPwdViewController::logOutAfterPasswordChange(const std::string& newPassword) {
    // The old password no longer works: nobody is held or stored, the new
    // password is the remembered one (the phone number stays), and the
    // screens that show the user hear of it before the login screens come
    // up. The message shows once the login screens are up, so that it
    // stands above them.
    Session::endAfterPasswordChange(newPassword);
    auto showChanged = [] { UIViewHelper::showSuccessWithStatus(kPasswordChangedText); };
    NavigationController* navigation = navigationController();
    // More than one controller means the form was pushed: the login screens are shown, then the
    // form is popped without animation.
    if (navigation && navigation->viewControllers().size() > 1) {
        UIViewHelper::showLoginViewControllerWithCompletion(showChanged);
        navigation->pop(false);
    } else if (navigation && navigation->presentingViewController()) {
        // The form came up on its own: it leaves first, then the login
        // screens take its place.
        navigation->dismiss(false, [showChanged] { UIViewHelper::showLoginViewControllerWithCompletion(showChanged); });
    } else {
        // The form is neither pushed nor presented, so the login screens simply come up.
        UIViewHelper::showLoginViewControllerWithCompletion(showChanged);
    }
}

void UserPwdViewController::logOutAfterPasswordChangeWithoutForm(const std::string& newPassword) {
    Session::endAfterPasswordChange(newPassword);
    UIViewHelper::showLoginViewControllerWithCompletion(
        [] { UIViewHelper::showSuccessWithStatus(kPasswordChangedText); });
}

void UserPwdViewController::requestResetPassword(const UserPwdForm::Input& in) {
    // On success the spinner is hidden and the form pops back to the screen beneath.
    std::function<void()> leave = scope().guard([this] {
        UIViewHelper::hideProgressHudInView(*view());
        if (NavigationController* navigation = navigationController()) navigation->pop(true);
    });
    Errands::keep(UserModuleData::requestResetpasswordWithPhoneNo(in.phone, in.newPassword, in.code, nullptr,
                                                                  [leave](const std::optional<RootModel>&) {
                                                                      leave();
                                                                      UIViewHelper::showSuccessWithStatus(
                                                                          kPasswordResetText);
                                                                  },
                                                                  errandFailure(*this)));
}

// ---- invite-code help ------------------------------------------------------------

void UserPwdViewController::codeBtnClicked() {
    UIViewHelper::showProgressLoadingInView(*view());
    // The rule for AdvertPosInviteCodeHelp supplies the help text. A rule without a tip shows an
    // empty alert body.
    scope().keep(ADShareModuleData::requestRuleWithAdvertPosID(
        AdvertPosInviteCodeHelp, nullptr,
        scope().guard([this](const std::optional<RootModel>& rule) {
            UIViewHelper::hideProgressHudInView(*view());
            if (!rule) {
                UIViewHelper::showErrorWithStatus(service_failure::kUnreadableText);
                return;
            }
            auto alert = View::make<UIAlertViewBlock>(kInviteHelpTitle, rule->tip.value_or(""),
                                                      kInviteHelpButton, nullptr);
            alert->show();
        }),
        // The rule's failure reads as an error, not as a command's failure.
        scope().guard([this](const std::string& message, std::int32_t code) {
            UIViewHelper::hideProgressHudInView(*view());
            // A failure carrying kSessionEndedCode shows nothing beyond hiding the spinner.
            if (code != service_failure::kSessionEndedCode) UIViewHelper::showErrorWithStatus(message);
        })));
}

} // namespace vk
