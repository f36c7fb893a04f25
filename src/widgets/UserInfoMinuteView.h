#pragma once

#include <functional>
#include <memory>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

namespace vk {

class Button;
class Label;
class ViewController;

// The talk-time header: a 50-point bar at the top of a screen's content.
// Logged out it asks the user to log in; logged in it shows the remaining
// talk time, and a tap on it opens the balance screen (not for the test
// user). It follows the login, logout and user-information notifications
// and reads everything from the held user; nothing is cached.
class UserInfoMinuteView : public View {
public:
    static constexpr double kBarHeight = 50;
    static constexpr const char* kLoggedOutText = "亲, 您还没登录喔~";
    // Filled with the talk time as the service sends it.
    static constexpr const char* kTalkTimeFormat = "剩余话费: %s";
    static constexpr double kTextSize = 15;
    static constexpr double kAmountSize = 18;

    // A header in `frame`, already following the notifications and showing
    // the current state.
    static std::shared_ptr<UserInfoMinuteView> create(const Rect& frame);

    explicit UserInfoMinuteView(const Rect& frame);
    ~UserInfoMinuteView() override;

    // Shows the held user's state: the talk time, or the prompt.
    void updateUI();
    // A tap on the talk time: the balance screen is pushed on the owning
    // screen's navigation controller, unless the user is the test user.
    void leftLabelClicked();

    const std::shared_ptr<Label>& tipLabel() const { return tipLabel_; }
    const std::shared_ptr<Button>& leftLabel() const { return leftLabel_; }

private:
    void registerForNotifications();

    std::shared_ptr<View> bar_;
    std::shared_ptr<Label> tipLabel_;
    std::shared_ptr<Button> leftLabel_;
};

} // namespace vk
