#pragma once

#include <memory>
#include <optional>
#include <string>

#include "calling/CallAttempt.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

namespace vk {

class Button;
class CallingViewDelegate;
class ImageView;
class Label;
class PointMovingView;
class ProximityDimmer;

// The full-screen overlay shown while a call-back call is placed: it draws
// and forwards taps. The call itself (Call, CancelCall, "ClickCall", the
// call record, the state) is its CallAttempt; the dark screen while an
// object is near is its ProximityDimmer. Setting the number asks the
// service (Call) to ring the user back, records "ClickCall" and writes one
// call record at once. The overlay shows the
// name, the number, a state line ("正在拨号中", "请等待接听", "拨打失败"),
// six moving dots, the calling picture ad and a hang-up button; after a
// failure it offers "退出" and "重拨". It closes on "挂断" or "退出" (with
// CancelCall, not waited for, and a 0.5 s fade) or at once when the app
// becomes active again (no CancelCall). While it is open the proximity
// sensor is on and the screen goes dark while an object is near.
//
// Opening, the same at every screen (see open()):
//   auto calling = CallingView::create(Screen::main().bounds());
//   calling->setPhoneName(name);       // may be absent or empty
//   calling->setPhoneNumber(number);   // starts the call
//   calling->setDelegate(screen);
//   key window->addSubview(calling);   // the screen keeps no reference
// The key window holds the overlay while it is shown; timers and pending
// replies hold it weakly, so a reply or a tick after it closed changes
// nothing. Main thread only.
class CallingView : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    using State = CallAttempt::State;

    static constexpr const char* kStrangerName = CallAttempt::kStrangerName;
    static constexpr const char* kDiallingText = "正在拨号中";
    static constexpr const char* kWaitingText = "请等待接听";
    static constexpr const char* kFailedText = "拨打失败";
    static constexpr const char* kHangUpTitle = "挂断";
    static constexpr const char* kExitTitle = "退出";
    static constexpr const char* kRedialTitle = "重拨";
    static constexpr const char* kClickCallEvent = CallAttempt::kClickCallEvent;
    static constexpr double kAnimationSeconds = 0.5;

    // Builds the overlay for `frame` (the main screen's bounds), registers
    // for the app's becoming active and the proximity sensor, turns the
    // sensor on and asks for the picture ad.
    static std::shared_ptr<CallingView> create(const Rect& frame);

    // The whole opening sequence on the main screen: create, name, number,
    // delegate, then onto the key window above everything. Returns the
    // overlay weakly (the window holds it); expired when there is no key
    // window, in which case the call has still been placed and recorded.
    static std::weak_ptr<CallingView> open(const std::optional<std::string>& name, const std::string& number,
                                           std::weak_ptr<CallingViewDelegate> delegate);

    CallingView(Key, const Rect& frame);
    ~CallingView() override;

    // Absent or empty gives "陌生人"; the name line shows it.
    void setPhoneName(const std::optional<std::string>& name);
    const std::string& phoneName() const { return attempt_->name(); }

    // Shows the number, names a carrier's service number when no name was
    // given, places the call and writes the call record (before any reply).
    // An absent number is the empty number.
    void setPhoneNumber(const std::string& number);
    const std::string& phoneNumber() const { return attempt_->number(); }

    void setDelegate(std::weak_ptr<CallingViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // Held weakly: the delegate is the screen that owns this view.
    std::shared_ptr<CallingViewDelegate> delegate() const { return delegate_.lock(); }

    // Records "ClickCall" and sends Call for the number (opening, redial).
    void requestCallWithPhoneNo(const std::string& number);
    // Asks for the calling picture ad and shows the first one's picture.
    void requestPicAdvertList();

    // "挂断" / "退出": CancelCall (not waited for), then removeSelf.
    void backBtnClicked();
    // "重拨": back to dialling and Call again (no new call record).
    void repeatBtnClicked();
    // Fades out over 0.5 s, then tells the delegate and leaves the window.
    void removeSelf();
    // The app became active again: tells the delegate and leaves the window
    // at once, without CancelCall.
    void enterBackgroundNotification();
    // The proximity sensor changed: dark while near, the earlier brightness
    // again when far.
    void proximityChange(const Notification& notification);

    State state() const { return attempt_->state(); }
    const std::shared_ptr<CallAttempt>& attempt() const { return attempt_; }

    const std::shared_ptr<Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<Label>& phoneLabel() const { return phoneLabel_; }
    const std::shared_ptr<Label>& callStateLabel() const { return callStateLabel_; }
    const std::shared_ptr<PointMovingView>& pointAnimationView() const { return pointAnimationView_; }
    const std::shared_ptr<ImageView>& adView() const { return adView_; }
    const std::shared_ptr<Button>& backBtn() const { return backBtn_; }
    const std::shared_ptr<Button>& repeatBtn() const { return repeatBtn_; }

private:
    void initSubView();
    // Shows what the attempt tells.
    void show(State state);
    void showFailed();
    void showDialling();
    // Common to both ways of closing: stop observing, give the screen its
    // brightness back, stop the dots, tell the delegate once.
    void finishClosing();
    // The length the layout scales: the overlay's height / 480.
    double scaled(double length) const;

    std::shared_ptr<CallAttempt> attempt_;
    std::unique_ptr<ProximityDimmer> dimmer_;
    std::weak_ptr<CallingViewDelegate> delegate_;

    std::shared_ptr<Label> nameLabel_;
    std::shared_ptr<Label> phoneLabel_;
    std::shared_ptr<Label> callStateLabel_;
    std::shared_ptr<PointMovingView> pointAnimationView_;
    std::shared_ptr<ImageView> adView_;
    std::shared_ptr<Button> backBtn_;
    std::shared_ptr<Button> repeatBtn_;

    // Held here rather than by the scope: closing stops it before the overlay goes.
    NotificationCenter::Token becomeActiveToken_;
};

} // namespace vk
