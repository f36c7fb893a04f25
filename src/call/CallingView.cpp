/*
 * Full-screen overlay shown while a call is requested through the call service. create registers
 * for app-activation and proximity notifications and turns proximity monitoring on; open then sets
 * name, number and delegate and adds the overlay to the key window. Setting the number starts the
 * request and stores a call record, and the answers move state_ to waiting or failed. Hanging up,
 * or the app becoming active, closes the overlay: closing_ stops later handlers, and finishClosing
 * releases the observers, restores the brightness dimmed on near and tells the delegate.
 */
#include "call/CallingView.h"

#include <cstdint>
#include <limits>

#include "call/CallHistoryDBHelper.h"
#include "call/CallHistoryModel.h"
#include "call/CallingViewDelegate.h"
#include "call/NumberAttribution.h"
#include "call/PointMovingView.h"
#include "common/AnalyticsHelper.h"
#include "common/ColorHelpers.h"
#include "common/DateHelpers.h"
#include "common/ImageHelpers.h"
#include "common/ViewHelpers.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/ADShareModuleData.h"
#include "service/CallModuleData.h"

namespace vk {

namespace {

// Format of the stored CallTime text.
constexpr const char* kCallTimePattern = "yyyy-MM-dd HH:mm:ss";
// Screen height the vertical sizes are set for; scaled multiplies by the real height divided by
// this.
constexpr double kReferenceHeight = 480;
constexpr double kButtonHeight = 50;
constexpr double kButtonRadius = 25;
constexpr double kDotsWidth = 80;
constexpr double kDotsHeight = 10;

const Color kOverlayColor = Color::rgba(0.129f, 0.133f, 0.129f, 1);
constexpr const char* kRedialColor = "#28a0ec";

// The screen brightness from before the sensor first reported near, shared
// by every overlay; empty while the screen is not dimmed by an overlay.
// Main thread only.
std::optional<double>& rememberedBrightness() {
    static std::optional<double> value;
    return value;
}

// The integer the number's leading decimal digits spell: 0 without any, the
// largest value when they overflow (no service number is that long).
std::int64_t leadingDigitsValue(const std::string& number) {
    // For "10086-1" the loop reads 1, 0, 0, 8, 6 and stops at '-', giving 10086; "abc" gives 0.
    std::int64_t value = 0;
    for (char c : number) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        // Compares against (max - digit) / 10 so that the test itself cannot overflow before value
        // * 10 + digit is formed.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::numeric_limits<std::int64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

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

// Both observers are registered before any subview exists. Their closures hold the view weakly, so
// they do nothing once it is gone. The activation notification closes the overlay at once.
std::shared_ptr<CallingView> CallingView::create(const Rect& frame) {
    auto view = std::make_shared<CallingView>(Key{}, frame);
    std::weak_ptr<CallingView> weak = view;
    auto& center = NotificationCenter::defaultCenter();
    view->becomeActiveToken_ =
        center.addObserver(Application::DidBecomeActiveNotification, nullptr, [weak](const Notification&) {
            if (auto self = weak.lock()) self->enterBackgroundNotification();
        });
    view->setBackgroundColor(kOverlayColor);
    // Monitoring stays on until the destructor turns it off.
    Device::current().setProximityMonitoringEnabled(true);
    view->proximityToken_ =
        center.addObserver(proximityStateDidChangeNotification, nullptr, [weak](const Notification& note) {
            if (auto self = weak.lock()) self->proximityChange(note);
        });
    view->initSubView();
    return view;
}

// The setters run after create, so the labels already exist. The name is set before the number
// because setPhoneNumber looks up an attribution only for the stranger name. The call request and
// the stored record both happen in setPhoneNumber, before the key-window check; without a key
// window the returned handle is empty.
std::weak_ptr<CallingView> CallingView::open(const std::optional<std::string>& name, const std::string& number,
                                             std::weak_ptr<CallingViewDelegate> delegate) {
    auto calling = create(Screen::main().bounds());
    calling->setPhoneName(name);
    calling->setPhoneNumber(number);
    calling->setDelegate(std::move(delegate));
    Window* window = Application::shared().keyWindow();
    if (!window) {
        log::warning("calling overlay: no key window to show it on");
        return {};
    }
    window->addSubview(calling);
    return calling;
}

// The name starts as the stranger name, so a number set before any name gets an attribution
// lookup.
CallingView::CallingView(Key, const Rect& frame) : View(frame), phoneName_(kStrangerName) {}

// Releases the observers and the brightness here as well as in finishClosing, so an overlay
// destroyed without closing still puts the screen back; restoreBrightness does nothing when the
// screen is not dimmed.
CallingView::~CallingView() {
    becomeActiveToken_.reset();
    proximityToken_.reset();
    restoreBrightness();
    Device::current().setProximityMonitoringEnabled(false);
}

// For example, on a 960-point-high frame scaled(40) is 80.
double CallingView::scaled(double length) const { return length * (frame().height / kReferenceHeight); }

void CallingView::initSubView() {
    const double width = frame().width;
    const double height = frame().height;

    nameLabel_ = makeLabel(Rect{0, scaled(40), width, 22});
    nameLabel_->setText(kStrangerName);
    addSubview(nameLabel_);

    // Each label starts at the previous one's bottom edge, so the order of these steps sets the
    // vertical stack.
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

    std::weak_ptr<CallingView> weak = std::static_pointer_cast<CallingView>(shared_from_this());
    // The hang-up button is centred, 50 points in from each side; the redial button starts hidden
    // and is shown only after a failure.
    const double buttonsY = height - scaled(80);
    backBtn_ = makeRoundButton(Rect{50, buttonsY, width - 100, kButtonHeight}, kHangUpTitle, Color::redColor());
    backBtn_->setImage(Image::named("cutOff"));
    backBtn_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) self->backBtnClicked();
    });
    addSubview(backBtn_);

    repeatBtn_ = makeRoundButton(Rect{width - 180, buttonsY, (width - 60) / 2, kButtonHeight}, kRedialTitle,
                                 ColorHelpers::colorFromHexCode(kRedialColor));
    repeatBtn_->setHidden(true);
    repeatBtn_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) self->repeatBtnClicked();
    });
    addSubview(repeatBtn_);

    requestPicAdvertList();
}

// Only the first ad's picture is shown, and none once closing has begun. The failure handler
// ignores errors, which leaves the image view empty.
void CallingView::requestPicAdvertList() {
    std::weak_ptr<CallingView> weak = std::static_pointer_cast<CallingView>(shared_from_this());
    ADShareModuleData::requestPicAdvertListWithAdvertPosID(
        AdvertPosCallingView, ADShareModuleData::kFirstList, nullptr,
        [weak](const std::vector<PicAdvertModel>& ads) {
            auto self = weak.lock();
            if (!self || self->closing_ || ads.empty()) return;
            ImageHelpers::setImageWithURLStr(*self->adView_, ads.front().PicFile,
                                             ImageHelpers::imageWithColor(Color::clear()));
        },
        [](const std::string&, std::int32_t) {});
}

void CallingView::setPhoneName(const std::optional<std::string>& name) {
    // An empty or absent name becomes the stranger name.
    phoneName_ = name && !name->empty() ? *name : std::string(kStrangerName);
    nameLabel_->setText(phoneName_);
}

void CallingView::setPhoneNumber(const std::string& number) {
    phoneNumber_ = number;
    phoneLabel_->setText(number);
    // The attribution is looked up from the number's leading digits only while the name is the
    // stranger one, so a contact's name is kept.
    if (phoneName_.empty() || phoneName_ == kStrangerName)
        setPhoneName(NumberAttribution::publicMobile(leadingDigitsValue(number)));

    requestCallWithPhoneNo(number);

    // Stored at request time with zero minutes and type 0. A failed store is only logged and does
    // not stop the call.
    CallHistoryModel record;
    record.CallNoName = phoneName_;
    record.CallNo = number;
    record.CallTime = DateHelpers::toString(Clock::current().now(), kCallTimePattern);
    record.Type = 0;
    record.Minute = 0;
    if (!CallHistoryDBHelper::sharedCallHistoryDBHelper().insertRecordIntoTableWith(record))
        log::warning("calling overlay: the call record could not be stored");
}

void CallingView::requestCallWithPhoneNo(const std::string& number) {
    AnalyticsHelper::event(kClickCallEvent);
    std::weak_ptr<CallingView> weak = std::static_pointer_cast<CallingView>(shared_from_this());
    // The start handler is empty; success and failure reach this overlay only while it still
    // exists.
    CallModuleData::requestCallWithPhoneNo(
        number, [] {},
        [weak](const std::optional<RootModel>&) {
            if (auto self = weak.lock()) self->callSucceeded();
        },
        [weak](const std::string&, std::int32_t) {
            if (auto self = weak.lock()) self->callFailed();
        });
}

void CallingView::callSucceeded() {
    // Ignored once closing has begun, as in the state changes below, so a late answer cannot
    // redraw a fading overlay.
    if (closing_) return;
    state_ = State::Waiting;
    callStateLabel_->setText(kWaitingText);
}

void CallingView::callFailed() {
    if (closing_) return;
    state_ = State::Failed;
    const double width = frame().width;
    repeatBtn_->setHidden(false);
    repeatBtn_->setAlpha(1);
    callStateLabel_->setText(kFailedText);
    backBtn_->setTitle(kExitTitle);
    pointAnimationView_->setHidden(true);
    // Two half-width buttons with 20 points outside them and between them. With a width of 375,
    // half is 157.5, so hang-up moves to x 20 and redial to x 197.5.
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

// Restores the single centred hang-up button and sends the same number again. No new record is
// stored, since only setPhoneNumber stores one.
void CallingView::repeatBtnClicked() {
    if (closing_) return;
    state_ = State::Dialling;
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
    requestCallWithPhoneNo(phoneNumber_);
}

void CallingView::backBtnClicked() {
    if (closing_) return;
    // Cancels the call with no handlers, then fades out.
    CallModuleData::requestCancelCallStart(nullptr, nullptr, nullptr);
    removeSelf();
}

// Sets closing_ first so every handler stops, and gives the brightness back at once rather than
// after the fade. The completion checks for Closed because the activation notification may already
// have closed the overlay during the fade.
void CallingView::removeSelf() {
    if (closing_) return;
    closing_ = true;
    restoreBrightness();
    std::weak_ptr<CallingView> weak = std::static_pointer_cast<CallingView>(shared_from_this());
    View::animate(
        kAnimationSeconds, [this] { setAlpha(0); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self || self->state_ == State::Closed) return;
            self->finishClosing();
            self->removeFromSuperview();
        });
}

// Closes without the fade and without sending a cancel; setting closing_ also stops a fade already
// in progress from acting again.
void CallingView::enterBackgroundNotification() {
    if (state_ == State::Closed) return;
    closing_ = true;
    finishClosing();
    removeFromSuperview();
}

// Both of its callers check for Closed before calling. Dropping the tokens stops further
// notifications, and the delegate is told last.
void CallingView::finishClosing() {
    state_ = State::Closed;
    becomeActiveToken_.reset();
    proximityToken_.reset();
    restoreBrightness();
    pointAnimationView_->removeTimer();
    if (auto delegate = delegate_.lock()) delegate->removeCallingViewAfterRequest();
}

void CallingView::proximityChange(const Notification& notification) {
    if (closing_) return;
    auto& device = Device::current();
    bool near = device.proximityState();
    // A boolean "near" in the notification's info overrides the device's reported state; any other
    // value falls back to the device.
    if (notification.userInfo.is_object()) {
        auto told = notification.userInfo.find("near");
        if (told != notification.userInfo.end() && told->is_boolean()) near = told->get<bool>();
    }
    auto& remembered = rememberedBrightness();
    if (near) {
        // Only the first "near" remembers: a repeated one would remember the
        // dark screen itself.
        if (!remembered) remembered = device.brightness();
        dimmed_ = true;
        device.setBrightness(0);
    } else if (remembered) {
        device.setBrightness(*remembered);
        remembered.reset();
        dimmed_ = false;
    }
}

// Restores only if this overlay dimmed the screen, and clears the shared value so the next near
// remembers the brightness afresh.
void CallingView::restoreBrightness() {
    if (!dimmed_) return;
    dimmed_ = false;
    auto& remembered = rememberedBrightness();
    if (!remembered) return;
    Device::current().setBrightness(*remembered);
    remembered.reset();
}

} // namespace vk
