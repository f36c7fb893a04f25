/*
 * Builds the talk-time bar with two subviews, a login prompt and a title button, and shows exactly
 * one of them depending on whether a user is held. create wires up the notifications and the tap,
 * then draws the current state; constructing the view directly skips both. Each login, logout or
 * user-information notification reruns updateUI. A tap walks up to the owning navigation
 * controller to push the bills screen.
 */
#include "widgets/UserInfoMinuteView.h"

#include <utility>

#include "model/UserGlobal.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "service/ServiceNames.h"
#include "text/StringHelpers.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"
#include "wiring/ScreenRegistry.h"

namespace vk {

namespace {

// Replaces the first "%s" of the format with the minutes string exactly as given, e.g. "30" where
// the placeholder stood.
std::string talkTimeText(const std::string& minutes) {
    std::string format = UserInfoMinuteView::kTalkTimeFormat;
    return format.replace(format.find("%s"), 2, minutes);
}

} // namespace

std::shared_ptr<UserInfoMinuteView> UserInfoMinuteView::create(const Rect& frame) {
    auto view = View::make<UserInfoMinuteView>(frame);
    view->registerForNotifications();
    view->updateUI();
    return view;
}

// Widths come from the main screen, not from frame. The button starts hidden, so a freshly
// constructed view shows the prompt.
UserInfoMinuteView::UserInfoMinuteView(const Rect& frame) : View(frame) {
    const double W = Screen::main().bounds().width;

    bar_ = View::make<View>(Rect{0, 0, W, kBarHeight});
    bar_->setBackgroundColor(Theme::accountBar());
    bar_->setUserInteractionEnabled(true);
    addSubview(bar_);

    tipLabel_ = View::make<Label>(Rect{W - 310, 0, 210, kBarHeight});
    tipLabel_->setTextColor(Color::whiteColor());
    tipLabel_->setFont(Font::system(kTextSize));
    tipLabel_->setAlignment(TextAlignment::Center);
    tipLabel_->setText(kLoggedOutText);
    bar_->addSubview(tipLabel_);

    leftLabel_ = View::make<Button>(Rect{10, 0, W - 100, kBarHeight});
    leftLabel_->setFont(Font::system(kTextSize));
    leftLabel_->setContentHorizontalAlignment(Button::ContentAlignment::Left);
    leftLabel_->setHidden(true);
    bar_->addSubview(leftLabel_);
}

UserInfoMinuteView::~UserInfoMinuteView() = default;

void UserInfoMinuteView::registerForNotifications() {
    // Each of the three notifications triggers the same full refresh; the lambdas capture this and
    // are registered through the view's scope().
    for (const char* name : {notification::login, notification::logout, notification::userInfoChanged})
        scope().observe(name, [this](const Notification&) { updateUI(); });
    leftLabel_->addAction(ControlEvent::TouchUpInside,
                          scope().guard([this] { leftLabelClicked(); }));
}

void UserInfoMinuteView::updateUI() {
    auto user = UserGlobal::sharedUserGlobal().userModel();
    if (!user) {
        tipLabel_->setHidden(false);
        leftLabel_->setHidden(true);
        return;
    }
    tipLabel_->setHidden(true);
    leftLabel_->setHidden(false);
    leftLabel_->setAttributedTitle({});
    // The minutes appear in the bold 18-point highlight inside the white 15-point text.
    leftLabel_->setAttributedTitle(StringHelpers::attributedTextSourceString(
        talkTimeText(user->SMinute), user->SMinute, Font::bold(kAmountSize),
        Theme::accountBarHighlight(), Font::system(kTextSize), Color::whiteColor()));
}

void UserInfoMinuteView::leftLabelClicked() {
    // A tap by the test user does nothing. So does a tap on a view with no owning controller or
    // navigation controller, or when the registry builds no bills screen.
    if (UserGlobal::sharedUserGlobal().getIsTestUser()) return;
    ViewController* owner = ViewHelpers::viewControllerForView(*this);
    NavigationController* navigation = owner ? owner->navigationController() : nullptr;
    if (!navigation) return;
    if (auto bills = ScreenRegistry::make(Route::Bills)) navigation->push(std::move(bills), true);
}

} // namespace vk
