#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account/UserPwdForm.h"
#include "model/UserModel.h"
#include "platform/core/TimerHandle.h"
#include "platform/render/Color.h"
#include "screens/BaseViewController.h"

namespace vk {

class Button;
class QVImageValueView;
class ScrollView;
class TextField;

// One form for three purposes, chosen before it shows: registration with a
// verification code and an invite code (logged in at once afterwards), the
// change of the logged-in user's password, and a new password for a
// forgotten one. The code button counts down a minute after each code sent.
//
// The count-down timer and every pending reply hold the form weakly:
// closing the form ends its count-down, and a reply that comes later finds
// nobody and does nothing.
class UserPwdViewController : public BaseViewController {
public:
    static constexpr int kCountDownSeconds = 60;
    static constexpr double kRowHeight = 50;
    static constexpr const char* kCodeButtonTitle = "获得验证码";
    static constexpr const char* kSubmitTitle = "确  定";
    static constexpr const char* kCodeSentText = "获取验证码成功";
    static constexpr const char* kRegisteredText = "恭喜! 注册成功";
    static constexpr const char* kLoggedInText = "登录成功";
    static constexpr const char* kPasswordChangedText = "修改密码成功";
    static constexpr const char* kPasswordResetText = "重置密码成功";
    static constexpr const char* kInviteHelpTitle = "获取方法";
    static constexpr const char* kInviteHelpButton = "好的";

    UserPwdViewController();
    ~UserPwdViewController() override;

    // Set before the view loads.
    void setVcType(UserPwdForm::Type type) { vcType_ = type; }
    UserPwdForm::Type vcType() const { return vcType_; }
    void setPhoneNumber(std::string phone) { phoneNumber_ = std::move(phone); }
    const std::string& phoneNumber() const { return phoneNumber_; }
    std::uint64_t codeFrom() const { return codeFrom_; }
    int timerMaxSeconds() const { return timerMaxSeconds_; }
    bool isCountingDown() const { return static_cast<bool>(durationTimer_); }

    void viewDidLoad() override;

    // "获得验证码": a phone number is needed; the code request, then the
    // count-down.
    void getVerificationCode();
    // "确  定": the checks, then the form's request.
    void submitBtnClicked();
    // The help button of the invite row: the rule text in an alert.
    void codeBtnClicked();

    void startDurationTimer();
    void updateCodeButtonForCountBackwards();
    void countBackwards();
    void stopDurationTimer();
    void updateCodeButtonForNormal();

    // The rows the form has (nullptr for the others), its buttons and its
    // scroll view.
    const std::shared_ptr<QVImageValueView>& phoneNV() const { return phoneNV_; }
    const std::shared_ptr<QVImageValueView>& verificationNV() const { return verificationNV_; }
    const std::shared_ptr<QVImageValueView>& oldPwdNV() const { return oldPwdNV_; }
    const std::shared_ptr<QVImageValueView>& newPwdNV() const { return newPwdNV_; }
    const std::shared_ptr<QVImageValueView>& confirmPwdNV() const { return confirmPwdNV_; }
    const std::shared_ptr<QVImageValueView>& inviteCodeNV() const { return inviteCodeNV_; }
    const std::shared_ptr<Button>& getCodeButton() const { return getCodeButton_; }
    const std::shared_ptr<Button>& inviteHelpButton() const { return inviteHelpButton_; }
    const std::shared_ptr<Button>& submitBtn() const { return submitBtn_; }
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }

protected:
    void createViews() override;
    void createEvents() override;

private:
    UserPwdForm::Input input() const;
    // The form's requests are the user's errands (Errands): what their
    // replies show and do happens also after the form has gone; only the
    // form's own views (its spinner, its count-down) are left alone then.
    void requestRegistry(const UserPwdForm::Input& input);
    // The automatic login after a registration, made while the form is
    // there and sent when the registration is answered.
    std::function<void()> automaticLogIn(const std::string& phone, const std::string& password);
    void requestChangePassword(const UserPwdForm::Input& input);
    void requestResetPassword(const UserPwdForm::Input& input);
    // Stores an account through the login screen under this form, as a
    // login there would, while that screen is there.
    std::function<void(UserModel)> storeThroughLoginScreen();
    // The spinner in the form's view goes, while the form is there.
    std::function<void()> hideSpinner();
    // After a changed password: logged out, the login screens over what is
    // in front (the form leaves first when it is still there), then the
    // message "修改密码成功".
    void logOutAfterPasswordChange(const std::string& newPassword);
    static void logOutAfterPasswordChangeWithoutForm(const std::string& newPassword);

    UserPwdForm::Type vcType_ = UserPwdForm::kRegistration;
    std::string phoneNumber_;
    std::uint64_t codeFrom_ = 0;
    int timerMaxSeconds_ = kCountDownSeconds;
    TimerHandle durationTimer_;

    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<QVImageValueView> phoneNV_;
    std::shared_ptr<QVImageValueView> verificationNV_;
    std::shared_ptr<QVImageValueView> oldPwdNV_;
    std::shared_ptr<QVImageValueView> newPwdNV_;
    std::shared_ptr<QVImageValueView> confirmPwdNV_;
    std::shared_ptr<QVImageValueView> inviteCodeNV_;
    std::shared_ptr<Button> getCodeButton_;
    std::shared_ptr<Button> inviteHelpButton_;
    std::shared_ptr<Button> submitBtn_;
};

} // namespace vk
