/*
 * Draws the calling overlay and forwards its taps to a CallAttempt, whose state changes come back
 * through show. create must build the attempt before the subviews, because the ad reply and the
 * name and number setters all read attempt_. There are two ways to close. removeSelf fades first,
 * and enterBackgroundNotification closes at once; both end in finishClosing. The checks on
 * isClosing and on the Closed state keep the delegate from being told twice when both paths meet.
 */
#include "calling/CallingView.h"

#include "calling/CallingViewDelegate.h"
#include "calling/PointMovingView.h"
#include "calling/ProximityDimmer.h"
#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/ADShareModuleData.h"
#include "widgets/ImageHelpers.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"

namespace vk {

namespace {

constexpr double kReferenceHeight = 480;
constexpr double kButtonHeight = 50;
constexpr double kButtonRadius = 25;
constexpr double kDotsWidth = 80;
constexpr double kDotsHeight = 10;


std::shared_ptr<Label> makeLabel(const Rect& frame) {
    auto label = View::make<Label>(frame);
    label->setAlignment(TextAlignment::Center);
    label->setFont(Font::bold(20));
    label->setTextColor(Color::whiteColor());
    return label;
}

std::shared_ptr<Button> makeRoundButton(const Rect& frame, const std::string& title, Color background) {
    auto button = View::make<Button>(frame);
    button->setBackgroundColor(background);
    button->setTitle(title);
    button->setTitleColor(Color::whiteColor());
    button->setFont(Font::bold(16));
    button->setCornerRadius(kButtonRadius);
    button->setClipsToBounds(true);
    return button;
}

} // namespace

std::shared_ptr<CallingView> CallingView::create(const Rect& frame) {
    auto view = std::make_shared<CallingView>(Key{}, frame);
    CallingView& self = *view;
    // The guards run the lambdas only while the view's scope lives, so the reference to self is
    // never used after the view has gone.
    view->attempt_ = CallAttempt::make(view->scope().guard([&self](State state) { self.show(state); }));
    // This reacts to the app's DidBecomeActive notification, despite the handler's name. The token
    // is kept so that finishClosing can stop observing before the view goes.
    view->becomeActiveToken_ = NotificationCenter::defaultCenter().addObserver(
        Application::DidBecomeActiveNotification, nullptr,
        view->scope().guard([&self](const Notification&) { self.enterBackgroundNotification(); }));
    view->setBackgroundColor(Theme::callingBackground());
    view->dimmer_ = std::make_unique<ProximityDimmer>();
    view->initSubView();
    return view;
}

std::weak_ptr<CallingView> CallingView::open(const std::optional<std::string>& name, const std::string& number,
                                             std::weak_ptr<CallingViewDelegate> delegate) {
    // setPhoneNumber starts the call, so the call is placed and recorded even when no key window
    // is found below.
    auto calling = create(Screen::main().bounds());
    calling->setPhoneName(name);
    calling->setPhoneNumber(number);
    calling->setDelegate(std::move(delegate));
    Window* window = Application::shared().keyWindow();
    if (!window) {
        log::warning("calling overlay: no key window to show it on");
        // Only the local shared_ptr held the overlay, so it goes away here and the weak result is
        // expired.
        return {};
    }
    window->addSubview(calling);
    return calling;
}

CallingView::CallingView(Key, const Rect& frame) : View(frame) {}

CallingView::~CallingView() = default;

// The layout is drawn for a 480-high screen. On a 960-high frame the factor is 2, so scaled(40) is
// 80.
double CallingView::scaled(double length) const { return length * (frame().height / kReferenceHeight); }

void CallingView::initSubView() {
    const double width = frame().width;
    const double height = frame().height;

    nameLabel_ = makeLabel(Rect{0, scaled(40), width, 22});
    nameLabel_->setText(kStrangerName);
    addSubview(nameLabel_);

    phoneLabel_ = makeLabel(Rect{0, ViewHelpers::getEndYwith(*nameLabel_, 0), width, scaled(25)});
    phoneLabel_->setNumberOfLines(2);
    addSubview(phoneLabel_);

    callStateLabel_ = makeLabel(Rect{0, ViewHelpers::getEndYwith(*phoneLabel_, 0), width, scaled(25)});
    callStateLabel_->setText(kDiallingText);
    addSubview(callStateLabel_);

    pointAnimationView_ = PointMovingView::create(
        Rect{(width - kDotsWidth) / 2, ViewHelpers::getEndYwith(*callStateLabel_, 10), kDotsWidth, kDotsHeight});
    addSubview(pointAnimationView_);

    adView_ = View::make<ImageView>(
        Rect{0, ViewHelpers::getEndYwith(*pointAnimationView_, scaled(15)), width, scaled(220)});
    addSubview(adView_);

    // The buttons sit scaled(80) above the bottom; at height 960 that is y 800.
    const double buttonsY = height - scaled(80);
    backBtn_ = makeRoundButton(Rect{50, buttonsY, width - 100, kButtonHeight}, kHangUpTitle, Color::redColor());
    backBtn_->setImage(Image::named("cutOff"));
    backBtn_->addAction(ControlEvent::TouchUpInside,
                        scope().guard([this] { backBtnClicked(); }));
    addSubview(backBtn_);

    // The redial button starts hidden. showFailed is what places it beside the shrunk hang-up
    // button.
    repeatBtn_ = makeRoundButton(Rect{width - 180, buttonsY, (width - 60) / 2, kButtonHeight}, kRedialTitle,
                                 Theme::primary());
    repeatBtn_->setHidden(true);
    repeatBtn_->addAction(ControlEvent::TouchUpInside,
                          scope().guard([this] { repeatBtnClicked(); }));
    addSubview(repeatBtn_);

    requestPicAdvertList();
}

void CallingView::requestPicAdvertList() {
    // The request is kept by the view's own scope, not by Errands, so it goes with the overlay.
    scope().keep(ADShareModuleData::requestPicAdvertListWithAdvertPosID(
        AdvertPosCallingView, ADShareModuleData::kFirstList, nullptr,
        scope().guard([this](const std::vector<PicAdvertModel>& ads) {
            // The reply is ignored once closing has begun; only the first ad's picture is shown,
            // with a clear image until it loads. Failures are dropped.
            if (attempt_->isClosing() || ads.empty()) return;
            ImageHelpers::setImageWithURLStr(*adView_, ads.front().PicFile,
                                             ImageHelpers::imageWithColor(Color::clear()));
        }),
        [](const std::string&, std::int32_t) {}));
}

void CallingView::setPhoneName(const std::optional<std::string>& name) {
    attempt_->setName(name);
    // The label shows the attempt's normalised name, so an empty name reads as the stranger name.
    nameLabel_->setText(attempt_->name());
}

void CallingView::setPhoneNumber(const std::string& number) {
    phoneLabel_->setText(number);
    attempt_->start(number);
    // start may swap in a service number's name, so the label is set again afterwards.
    nameLabel_->setText(attempt_->name());
}

// This only forwards to the attempt; no call record is written here.
void CallingView::requestCallWithPhoneNo(const std::string& number) { attempt_->call(number); }

void CallingView::show(State state) {
    switch (state) {
    case State::Waiting: callStateLabel_->setText(kWaitingText); break;
    case State::Failed: showFailed(); break;
    case State::Dialling: showDialling(); break;
    // finish sets Closed without calling change, so this case never arrives; it only keeps the
    // switch complete.
    case State::Closed: break;
    }
}

void CallingView::showFailed() {
    const double width = frame().width;
    repeatBtn_->setHidden(false);
    repeatBtn_->setAlpha(1);
    callStateLabel_->setText(kFailedText);
    backBtn_->setTitle(kExitTitle);
    pointAnimationView_->setHidden(true);
    // Both buttons become half of width minus 60. For width 320, half is 130: exit goes to x 20
    // and redial to x 170, leaving a 20 gap on each side and between them.
    const double half = (width - 60) / 2;
    auto back = backBtn_;
    auto repeat = repeatBtn_;
    View::animate(kAnimationSeconds, [back, repeat, width, half] {
        auto backFrame = back->frame();
        backFrame.x = 20;
        backFrame.width = half;
        back->setFrame(backFrame);
        ViewHelpers::setFrameX(*repeat, width - 20 - half);
    });
}

void CallingView::showDialling() {
    callStateLabel_->setText(kDiallingText);
    backBtn_->setTitle(kHangUpTitle);
    pointAnimationView_->setHidden(false);
    const double width = frame().width;
    auto back = backBtn_;
    auto repeat = repeatBtn_;
    View::animate(kAnimationSeconds, [back, repeat, width] {
        auto backFrame = back->frame();
        backFrame.x = 50;
        backFrame.width = width - 100;
        back->setFrame(backFrame);
        repeat->setAlpha(0);
        repeat->setHidden(true);
    });
}

void CallingView::repeatBtnClicked() { attempt_->redial(); }

void CallingView::backBtnClicked() {
    // hangUp returns false once closing has begun, so a second tap during the fade sends no second
    // CancelCall.
    if (!attempt_->hangUp()) return;
    removeSelf();
}

void CallingView::removeSelf() {
    if (attempt_->isClosing()) return;
    // Closing begins before the fade, so replies and taps during the 0.5 s change nothing. The
    // dimmer goes at once, which gives the brightness back.
    attempt_->beginClosing();
    dimmer_.reset();
    View::animate(
        kAnimationSeconds, [this] { setAlpha(0); },
        scope().guard([this](bool) {
            // If the app became active during the fade, enterBackgroundNotification has already
            // finished and removed the view, so this returns to avoid telling the delegate twice.
            if (state() == State::Closed) return;
            finishClosing();
            removeFromSuperview();
        }));
}

void CallingView::enterBackgroundNotification() {
    // This returns when a finished fade has already closed the overlay. If a fade is still
    // running, the Closed state set here makes its completion do nothing.
    if (state() == State::Closed) return;
    attempt_->beginClosing();
    finishClosing();
    removeFromSuperview();
}

void CallingView::finishClosing() {
    attempt_->finish();
    becomeActiveToken_.reset();
    // The dimmer may already be gone after removeSelf; resetting an empty pointer does nothing.
    dimmer_.reset();
    pointAnimationView_->removeTimer();
    // The delegate is the screen that opened the overlay; the overlay must not keep it.
    if (auto delegate = delegate_.lock()) delegate->removeCallingViewAfterRequest();
}

void CallingView::proximityChange(const Notification& notification) {
    // Sensor changes are ignored once closing has begun or the dimmer is released.
    if (attempt_->isClosing() || !dimmer_) return;
    dimmer_->proximityChanged(notification);
}

} // namespace vk
