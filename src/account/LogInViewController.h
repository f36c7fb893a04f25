#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/UserModel.h"
#include "screens/BaseViewController.h"

namespace vk {

class Button;
class GradientView;
class ImageView;
class ScrollView;
class TextField;

// The login screen: phone number and password over the login backdrop,
// "登 录", "找回密码" and "注 册", and a back button when the screen may be
// left without logging in. Its view is a scroll view the size of the screen;
// every vertical position scales with the screen's height.
class LogInViewController : public BaseViewController {
public:
    // Button tags: "找回密码" 0, "注 册" 1.
    static constexpr int kFindPasswordTag = 0;
    static constexpr int kRegisterTag = 1;

    static constexpr const char* kEmptyPhoneWarning = "请填写手机号";
    static constexpr const char* kEmptyPasswordWarning = "请填写密码";

    LogInViewController();
    ~LogInViewController() override;

    void loadView() override;

    // The back button shows exactly when the flag is on (it is made now,
    // which loads the view).
    void setShowBackItem(bool show);
    bool showBackItem() const { return showBackItem_; }
    // The back button, made on first use.
    Button& backItem();

    TextField& userTextField();
    TextField& pwdTextField();
    Button& logInButton();
    Button& findPasswordButton();
    Button& registerButton();

    // "登 录": checks the two fields (phone first), then logs in with the
    // phone number as typed and the MD5 hex of the password; one account
    // is stored at once, several open the merchant picker.
    void requestLogIn();
    // "找回密码" / "注 册": pushes the new-password (tag 0) or the
    // registration form (any other tag) with the phone number as typed.
    void navigationToUserPwdViewController(const Button& sender);
    // The back button: the login screens leave, animated.
    void dismissViewController();
    // Makes `user` the logged-in user: the old archive deleted, the user
    // held and stored, the spinner hidden, the login screens dismissed and
    // the login notification posted on the main queue's next pass.
    void setUser(UserModel user);

protected:
    void createViews() override;
    void createEvents() override;

private:
    ScrollView& scrollView();

    bool showBackItem_ = false;
    std::shared_ptr<Button> backItem_;
    std::shared_ptr<GradientView> background_;
    std::shared_ptr<ImageView> logo_;
    std::shared_ptr<TextField> userTextField_;
    std::shared_ptr<TextField> pwdTextField_;
    std::shared_ptr<Button> findPasswordButton_;
    std::shared_ptr<Button> logInButton_;
    std::shared_ptr<Button> registerButton_;
};

} // namespace vk
