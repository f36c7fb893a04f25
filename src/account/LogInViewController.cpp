/*
 * Builds and drives the login screen inside a scroll view the size of the screen. Elements are
 * laid out top to bottom, and each is placed from the bottom edge of the one above. createViews
 * adds the gradient backdrop, the logo, two input rows and three buttons, then fills the fields
 * from the stored account; createEvents wires the buttons. requestLogIn checks the fields, shows a
 * spinner and sends the login. One returned account is stored at once; several go through the role
 * picker. The field accessors call view() first so the fields exist before they are dereferenced.
 */
#include "account/LogInViewController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "account/SelectRoleView.h"
#include "account/UserPwdViewController.h"
#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GradientView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "service/Errands.h"
#include "service/Session.h"
#include "service/UserModuleData.h"
#include "widgets/ImageHelpers.h"
#include "widgets/RealLineView.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"
#include "wiring/CommandFailure.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

// The backdrop: white at the top to a pale tone of the primary colour at the
// bottom, drawn rather than decoded from a full-screen picture.

// Vertical positions are given for a screen 480 points high.
constexpr double kDesignHeight = 480;
// Sizes and gaps below are fixed points. Only the positions multiplied by H / kDesignHeight scale
// with the screen.
constexpr double kLogInSide = 15;
constexpr double kIconSize = 25;
constexpr double kFieldGap = 5;
constexpr double kFieldHeight = 30;
constexpr double kFieldRightGap = 20;
constexpr double kLineGap = 5;
constexpr double kLineHeight = 2;
constexpr double kRowGap = 20;
constexpr double kLoginButtonHeight = 40;

} // namespace

LogInViewController::LogInViewController() = default;
LogInViewController::~LogInViewController() = default;

void LogInViewController::loadView() {
    // The content starts as one screen; createViews makes it taller when the form runs past the
    // bottom.
    auto scroll = View::make<ScrollView>(Screen::main().bounds());
    scroll->setContentSize(Screen::main().bounds().size());
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setShowsHorizontalScrollIndicator(false);
    setView(scroll);
}

ScrollView& LogInViewController::scrollView() { return static_cast<ScrollView&>(*view()); }

void LogInViewController::createViews() {
    const Rect screen = Screen::main().bounds();
    const double W = screen.width;
    const double H = screen.height;
    View& root = *view();

    // The full-screen backdrop is added first, so every later subview draws over it.
    background_ = View::make<GradientView>(Rect{0, 0, W, H}, Theme::loginBackdropTop(),
                                           Theme::loginBackdropBottom());
    root.addSubview(background_);

    // A centred 100-point logo at 40/480 of the height: y 40 on a 480-point screen, y 80 on a
    // 960-point one. A radius of half its side makes it round.
    logo_ = View::make<ImageView>(Rect{(W - 100) / 2, H * 40 / kDesignHeight, 100, 100});
    logo_->setImage(Image::named("logo"));
    logo_->setCornerRadius(50);
    logo_->setClipsToBounds(true);
    root.addSubview(logo_);

    // One input row: the icon, the field beside it and the line under it.
    // Returns the line, whose bottom the next row starts from.
    auto addRow = [&](double top, const char* iconName, const char* placeholder, bool secure,
                      std::shared_ptr<TextField>& field) {
        // The icon is centred against the 30-point field: top + (30 - 25) / 2 = top + 2.5.
        auto icon = View::make<ImageView>(
            Rect{kLogInSide, top + (kFieldHeight - kIconSize) / 2, kIconSize, kIconSize});
        icon->setImage(Image::named(iconName));
        root.addSubview(icon);

        double fieldX = ViewHelpers::getEndXwith(*icon, kFieldGap);
        // The field runs from 5 points past the icon to 20 points short of the right edge. With
        // the icon ending at x 40 and W 320, that gives x 45 and width 255.
        field = View::make<TextField>(Rect{fieldX, top, W - kFieldRightGap - fieldX, kFieldHeight});
        field->setFont(Font::system(16));
        field->setClearButtonMode(TextField::ViewMode::Always);
        field->setPlaceholder(placeholder);
        field->setPlaceholderColor(Theme::lightGrey());
        field->setSecureTextEntry(secure);
        root.addSubview(field);

        // A 2-point line spans the inset width, 5 points under the field.
        Rect lineFrame{kLogInSide, ViewHelpers::getEndYwith(*field, kLineGap), W - 2 * kLogInSide, kLineHeight};
        auto line = View::make<RealLineView>(lineFrame, Theme::primary());
        root.addSubview(line);
        return line;
    };

    // The phone row starts at 190/480 of the height. The password row starts 20 points below the
    // phone row's line, and every later element is placed from there.
    auto phoneLine = addRow(H * 190 / kDesignHeight, "vlk_login_num", "请输入手机号", false, userTextField_);
    auto passwordLine = addRow(ViewHelpers::getEndYwith(*phoneLine, kRowGap), "vlk_new_password", "请输入密码",
                               true, pwdTextField_);

    // A 60-point-wide button, right-aligned to the 15-point inset and 10 points under the password
    // line.
    findPasswordButton_ =
        View::make<Button>(Rect{W - kLogInSide - 60, ViewHelpers::getEndYwith(*passwordLine, 10), 60, 25});
    findPasswordButton_->setTitle("找回密码");
    findPasswordButton_->setFont(Font::bold(15));
    findPasswordButton_->setTitleColor(Theme::primary());
    findPasswordButton_->setTitleColor(Theme::darkGrey(), ControlState::Highlighted);
    findPasswordButton_->setTag(kFindPasswordTag);
    root.addSubview(findPasswordButton_);

    // The gap above the login button scales: 20 points on a 480-point screen, 40 on a 960-point
    // one.
    logInButton_ = View::make<Button>(Rect{
        kLogInSide, ViewHelpers::getEndYwith(*findPasswordButton_, H * 20 / kDesignHeight), W - 2 * kLogInSide, kLoginButtonHeight});
    logInButton_->setTitle("登 录");
    logInButton_->setTitleColor(Color::whiteColor());
    logInButton_->setCornerRadius(5);
    logInButton_->setClipsToBounds(true);
    logInButton_->setBackgroundImage(ImageHelpers::imageWithColor(Theme::primary()));
    root.addSubview(logInButton_);

    registerButton_ = View::make<Button>(
        Rect{kLogInSide, ViewHelpers::getEndYwith(*logInButton_, kRowGap), W - 2 * kLogInSide, kLoginButtonHeight});
    registerButton_->setTitle("注 册");
    registerButton_->setTitleColor(Theme::primary());
    registerButton_->setCornerRadius(5);
    registerButton_->setBorder(1, Theme::primary());
    registerButton_->setTag(kRegisterTag);
    root.addSubview(registerButton_);

    // Room to scroll when the screen is too short for the whole form.
    double contentHeight = std::max(H, ViewHelpers::getEndYwith(*registerButton_, kRowGap));
    // The content height stays the screen height unless the register button plus 20 points reaches
    // lower. With H 480 and the button ending at 500, it becomes 520 and the form scrolls.
    scrollView().setContentSize({W, contentHeight});

    // Only non-empty stored values are filled in; otherwise the placeholders stay.
    if (auto phone = UserModuleData::getAccountNo(); phone && !phone->empty()) userTextField_->setText(*phone);
    if (auto password = UserModuleData::getPassword(); password && !password->empty())
        pwdTextField_->setText(*password);
}

void LogInViewController::createEvents() {
    // Both form buttons share one action, and the sender's tag picks the form.
    const Control::Action toForm = scope().guard(
        [this](Control& sender) { navigationToUserPwdViewController(static_cast<Button&>(sender)); });
    findPasswordButton_->addAction(ControlEvent::TouchUpInside, toForm);
    registerButton_->addAction(ControlEvent::TouchUpInside, toForm);
    logInButton_->addAction(ControlEvent::TouchUpInside,
                            scope().guard([this] { requestLogIn(); }));
}

void LogInViewController::setShowBackItem(bool show) {
    showBackItem_ = show;
    // backItem() creates the button, and the view, on first use, so the flag can be set before the
    // view loads.
    backItem().setHidden(!show);
}

Button& LogInViewController::backItem() {
    // The button is built once. Its first hidden state is read from showBackItem_, so it matches
    // the flag stored beforehand.
    if (!backItem_) {
        View& root = *view();
        backItem_ = View::make<Button>(Rect{10, 20, 40, 40});
        backItem_->setImage(Image::named("back_button_icon"));
        backItem_->setHidden(!showBackItem_);
        backItem_->addAction(ControlEvent::TouchUpInside,
                             scope().guard([this] { dismissViewController(); }));
        root.addSubview(backItem_);
    }
    return *backItem_;
}

TextField& LogInViewController::userTextField() {
    // Calling view() first makes sure the view and the field are built before the pointer is
    // dereferenced.
    view();
    return *userTextField_;
}

TextField& LogInViewController::pwdTextField() {
    view();
    return *pwdTextField_;
}

Button& LogInViewController::logInButton() {
    view();
    return *logInButton_;
}

Button& LogInViewController::findPasswordButton() {
    view();
    return *findPasswordButton_;
}

Button& LogInViewController::registerButton() {
    view();
    return *registerButton_;
}

void LogInViewController::requestLogIn() {
    const std::string phone = userTextField().text();
    const std::string typed = pwdTextField().text();
    // The phone is checked first, so when both fields are empty only the phone warning shows.
    // Texts are used untrimmed.
    if (phone.empty()) {
        UIViewHelper::showWarningWithStatus(kEmptyPhoneWarning);
        return;
    }
    if (typed.empty()) {
        UIViewHelper::showWarningWithStatus(kEmptyPasswordWarning);
        return;
    }
    UIViewHelper::showProgressLoadingInView(*view());

    // The login is the user's errand: the account is stored (and the picker
    // of several shows over the window) also when the reply comes after the
    // user has left the login screens; only their spinner and their leaving
    // are theirs.
    std::function<void()> hideSpinner = scope().guard([this] { UIViewHelper::hideProgressHudInView(*view()); });
    std::function<void(UserModel)> store = scope().guardOr([this](UserModel user) { setUser(std::move(user)); },
                                                           [](UserModel user) { Session::begin(std::move(user)); });
    // The reply captures the typed password and the two callbacks by value, not this, so it
    // reaches the screen only through them.
    Errands::keep(UserModuleData::requestLogIn(
        phone, Session::passwordHash(typed), nullptr,
        [typed, hideSpinner, store](const std::vector<UserModel>& accounts) {
            if (accounts.empty()) {  // the request road reports no rows as a failure; never stay spinning
                hideSpinner();
                return;
            }
            // A single account is stored with the typed plain password in enablePassWord. An
            // account picked from several is stored as returned, without it.
            if (accounts.size() == 1) {
                UserModel user = accounts.front();
                user.enablePassWord = typed;
                store(std::move(user));
                return;
            }
            SelectRoleView::create()->showSelectRoleViewWithRoles(
                accounts, [accounts, hideSpinner, store](std::int64_t row) {
                    // A negative row, or one past the list, only hides the spinner and stores
                    // nothing.
                    if (row < 0 || size_t(row) >= accounts.size()) {
                        hideSpinner();
                        return;
                    }
                    store(accounts[size_t(row)]);
                });
        },
        errandFailure(*this)));
}

void LogInViewController::navigationToUserPwdViewController(const Button& sender) {
    auto form = ViewController::make<UserPwdViewController>();
    // Any tag other than kFindPasswordTag opens registration. The phone number goes as typed, even
    // when empty.
    form->setVcType(sender.tag() != kFindPasswordTag ? UserPwdForm::kRegistration : UserPwdForm::kNewPassword);
    form->setPhoneNumber(userTextField().text());
    // With no navigation controller the form is built and dropped.
    if (NavigationController* navigation = navigationController()) navigation->push(std::move(form), true);
}

void LogInViewController::dismissViewController() { dismiss(true); }

// The session begins before the spinner hides and the login screens leave.
void LogInViewController::setUser(UserModel user) {
    Session::begin(std::move(user));
    UIViewHelper::hideProgressHudInView(*view());
    dismissViewController();
}

} // namespace vk
