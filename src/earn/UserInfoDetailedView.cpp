/*
 * Builds the earnings header as a Button holding a login prompt with its button and four figure
 * labels, all laid out from the frame in the constructor. updateUI shows either the prompt or the
 * labels, depending on whether UserGlobal has a user model, and writes each figure through
 * setFigure, which shrinks the type until the text fits its room. didMoveToWindow subscribes once,
 * on the header's scope, to the login, logout and account-change notifications, each of which runs
 * updateUI again.
 */
#include "earn/UserInfoDetailedView.h"

#include <algorithm>

#include "model/UserGlobal.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "service/ServiceNames.h"
#include "text/StringHelpers.h"
#include "widgets/Theme.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

constexpr double kFigureSize = 18;
constexpr double kTextSize = 15;
// A figure ends at least this far from the header's right edge, in type at
// most this many points smaller.
constexpr double kEdgeMargin = 10;
constexpr double kMostSmaller = 4;

std::shared_ptr<Label> whiteLabel(const Rect& frame, const std::string& text) {
    auto label = View::make<Label>(frame);
    label->setFont(Font::system(15));
    label->setTextColor(Color::whiteColor());
    label->setText(text);
    return label;
}

} // namespace

UserInfoDetailedView::UserInfoDetailedView(const Rect& frame) : Button(frame) {
    const double w = frame.width;
    const double h = frame.height;
    setUserInteractionEnabled(true);
    setBackgroundColor(Theme::accountBar());

    // The prompt runs from w - 310 to w - 100, ending 10 points before the login button at w - 90.
    loginTextLabel_ = whiteLabel({w - 310, 0, 210, h}, "亲, 您还没登录喔~");
    loginTextLabel_->setAlignment(TextAlignment::Center);
    loginInBtn_ = View::make<Button>(Rect{w - 90, (h - 30) / 2, 80, 30});
    loginInBtn_->setTitle("登录");
    loginInBtn_->setTitleColor(Theme::accountBarHighlight());
    loginInBtn_->setFont(Font::system(15));
    loginInBtn_->setBorder(1, Theme::accountBarHighlight());
    loginInBtn_->setCornerRadius(8);
    // The button is this header's own subview: it never outlives it.
    loginInBtn_->addAction(ControlEvent::TouchUpInside, [this] { loginInBtnClicked(); });
    leftTopLabel_ = whiteLabel({10, 0, w / 2, h / 2}, "自己赚：0.0元");
    leftBottomLabel_ = whiteLabel({10, h / 2, w / 2, h / 2}, "粉丝总数：0");
    rightTopLabel_ = whiteLabel({w / 2 + 20, 0, w / 2 - 20, h / 2}, "粉丝帮我赚：0.0元");
    rightBottomLabel_ = whiteLabel({w / 2 + 20, h / 2, w / 2 - 20, h / 2}, "当前等级：0");
    for (const auto& view : {std::static_pointer_cast<View>(loginTextLabel_), std::static_pointer_cast<View>(loginInBtn_),
                             std::static_pointer_cast<View>(leftTopLabel_), std::static_pointer_cast<View>(leftBottomLabel_),
                             std::static_pointer_cast<View>(rightTopLabel_),
                             std::static_pointer_cast<View>(rightBottomLabel_)})
        addSubview(view);
    // First fill, from whatever user is current at construction.
    updateUI();
}

void UserInfoDetailedView::didMoveToWindow() {
    Button::didMoveToWindow();
    // didMoveToWindow can run on every move into or out of a window; the flag keeps one
    // subscription per notification.
    if (observing_) return;
    // Subscribed once the header is shared, for as long as it lives.
    observing_ = true;
    for (const char* name : {notification::login, notification::logout, notification::userInfoChanged})
        scope().observe(name, [this](const Notification&) { updateUI(); });
    updateUI();
}

void UserInfoDetailedView::updateUI() {
    auto user = UserGlobal::sharedUserGlobal().userModel();
    // A null user model counts as logged out, whatever else the account holds.
    const bool loggedIn = user != nullptr;
    for (const auto& label : {leftTopLabel_, leftBottomLabel_, rightTopLabel_, rightBottomLabel_})
        label->setHidden(!loggedIn);
    loginTextLabel_->setHidden(loggedIn);
    loginInBtn_->setHidden(loggedIn);
    if (!user) return;
    const std::string self = Theme::amount(user->SelfMoney);
    const std::string fans = std::to_string(user->SubCount);
    const std::string viaFans = Theme::amount(user->SubMoney);
    setFigure(*leftTopLabel_, "自己赚: " + self + "元", self);
    setFigure(*leftBottomLabel_, "粉丝总数: " + fans, fans);
    setFigure(*rightTopLabel_, "粉丝帮我赚: " + viaFans + "元", viaFans);
    setFigure(*rightBottomLabel_, "当前等级: " + user->SelfGrade, user->SelfGrade);
}

void UserInfoDetailedView::setFigure(Label& label, const std::string& text, const std::string& part) {
    const Rect frame = label.frame();
    // The room runs from the label's left edge to its own right edge or to 10 points before the
    // header's, whichever is nearer; e.g. a header 320 wide with the right label at x 180, width
    // 140: min(320, 310) - 180 = 130.
    const double room = std::min(frame.maxX(), bounds().width - kEdgeMargin) - frame.x;
    // Tries full size, then 1, 2, 3 and 4 points smaller; at 4 smaller the text is set whether it
    // fits or not, so there are at most five layouts.
    for (double smaller = 0;; smaller += 1) {
        AttributedString figure =
            smaller == 0 ? getAttributedTextWith(text, part)
                         : StringHelpers::attributedTextSourceString(text, part, Font::bold(kFigureSize - smaller),
                                                                     Theme::accountBarHighlight(), Font::system(kTextSize - smaller),
                                                                     Color::whiteColor());
        if (smaller >= kMostSmaller || TextLayout::make(figure, label.textStyle(), 0)->size().width <= room) {
            label.setAttributedText(std::move(figure));
            return;
        }
    }
}

// No completion is passed; the header follows the login through its notification.
void UserInfoDetailedView::loginInBtnClicked() { UIViewHelper::showLoginViewControllerWithCompletion(nullptr); }

// The full-size form, which setFigure uses on its first try.
AttributedString UserInfoDetailedView::getAttributedTextWith(const std::string& text, const std::string& part) {
    return StringHelpers::attributedTextSourceString(text, part, Font::bold(kFigureSize), Theme::accountBarHighlight(),
                                                     Font::system(kTextSize), Color::whiteColor());
}

} // namespace vk
