#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "earn/CalendarView.h"
#include "earn/RewardAdViewController.h"
#include "model/PicAdvertModel.h"
#include "model/SignInModel.h"

namespace vk {

class Button;
class Label;
class ScrollView;

// The daily sign-in screen: the streak and the month's reward, the sign-in
// button with the service's title, the month calendar with the signed-in
// days and the reminder switch, the sign-wall button (not for a test user)
// and the rules. A successful sign-in offers the reward ad in the pop-up
// and reads the sign-in state again 3 seconds later (while the screen is
// still there).
class SigninViewController : public RewardAdViewController, public CalendarViewDelegate {
public:
    static constexpr const char* kTitle = "签到";
    static constexpr const char* kSignWallTitle = "更多签到墙";
    static constexpr const char* kRulesTitle = "签到规则";
    static constexpr double kReloadSeconds = 3.0;
    static constexpr const char* kRemindSetText = "签到提醒设置成功";

    SigninViewController();

    void viewDidLoad() override;

    void requestSignInList();
    void signinBtnClicked();
    void requestPicAdvertList();
    void downloadImage(const PicAdvertModel& ad) override;
    void requestRule();
    void signWallBtnClicked();
    // CalendarViewDelegate: stores the reminder setting; a failure turns
    // the switch back.
    void remindBtnClicked(CalendarView& calendar, bool selected) override;

    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<Label>& daysLabel() const { return daysLabel_; }
    const std::shared_ptr<Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<Button>& signinBtn() const { return signinBtn_; }
    const std::shared_ptr<CalendarView>& calendar() const { return calendar_; }
    const std::shared_ptr<Button>& signWallBtn() const { return signWallBtn_; }
    const std::shared_ptr<Label>& content() const { return content_; }

private:
    void showSignIn(const SignInModel& model);

    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<Label> daysLabel_;
    std::shared_ptr<Label> timeLabel_;
    std::shared_ptr<Button> signinBtn_;
    std::shared_ptr<CalendarView> calendar_;
    std::shared_ptr<Button> signWallBtn_;
    std::shared_ptr<Label> content_;
};

} // namespace vk
