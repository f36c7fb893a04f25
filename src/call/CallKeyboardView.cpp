/*
 * Builds the dial pad and keeps the typed number as a list of pieces, one per key press or pasted
 * character. The constructor lays out the number bar and the key grid and shows the empty number.
 * create then wires the long press, the twelve keys and the call button to keyButtonClicked,
 * callButtonClicked and pasteFromPasteboard, so a pad made only with the constructor answers no
 * touches. Each input changes callNum_, redraws it through showNumber and reports the joined
 * number with the pressed title to the weakly held delegate.
 */
#include "call/CallKeyboardView.h"

#include "platform/device/Pasteboard.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Scope.h"
#include "platform/ui/TableView.h"
#include "text/BaseHelper.h"
#include "text/StringHelpers.h"
#include "widgets/ImageHelpers.h"
#include "widgets/RealLineView.h"
#include "widgets/Theme.h"
#include "wiring/MsgPlaySound.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

// File type passed with each key's tone name when the tone is loaded.
constexpr const char* kToneType = "caf";
// Alpha of the number bar while the number is empty; showNumber puts it back to 1 once something
// is typed.
constexpr double kEmptyBarAlpha = 0.7;
constexpr double kCallButtonHeight = 40;
constexpr double kCallButtonMargin = 30;

} // namespace

// Titles indexed by tag in grid order, left to right and top to bottom: tag 9 is the contacts key
// and tag 11 the delete key, matching kContactsTag and kDeleteTag.
const std::array<const char*, 12>& CallKeyboardView::keyTitles() {
    static const std::array<const char*, 12> titles{"1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                    kContactsTitle, "0", kDeleteTitle};
    return titles;
}

// Tones indexed by the same tags as keyTitles, so tag 9 has the star tone and tag 11 the pound
// tone; keyButtonClicked never plays tag 9's tone.
const std::array<const char*, 12>& CallKeyboardView::soundNames() {
    static const std::array<const char*, 12> names{"dtmf-1", "dtmf-2", "dtmf-3", "dtmf-4",    "dtmf-5", "dtmf-6",
                                                   "dtmf-7", "dtmf-8", "dtmf-9", "dtmf-star", "dtmf-0", "dtmf-pound"};
    return names;
}

// Trims, cleans and tests each text in pasteboard order and stops at the first that passes. An
// empty list, or no passing text, gives nothing, and the caller then shows its warning.
std::optional<std::string> CallKeyboardView::numberFromPasteboardStrings(const std::vector<std::string>& strings) {
    for (const auto& text : strings) {
        const std::string candidate =
            StringHelpers::cleanedPhoneNumber(StringHelpers::trimWithSpaceWithtext(text));
        if (BaseHelper::isPureNumandCharacters(candidate)) return candidate;
    }
    return std::nullopt;
}

// The wiring happens here rather than in the constructor. Each action passes its own tag, so key
// 4's action calls keyButtonClicked(4).
std::shared_ptr<CallKeyboardView> CallKeyboardView::create(const Rect& frame) {
    auto pad = View::make<CallKeyboardView>(frame);
    CallKeyboardView& self = *pad;
    auto press = std::make_shared<LongPressGestureRecognizer>(
        pad->scope().guard([&self](GestureRecognizer& recognizer) {
            // The recognizer reports every state change; pasting only on Began pastes once per
            // press, not again when the finger lifts.
            if (recognizer.state() != GestureRecognizer::State::Began) return;
            self.pasteFromPasteboard();
        }));
    press->setMinimumPressDuration(kLongPressSeconds);
    pad->phoneNum_->addGestureRecognizer(press);
    for (int tag = 0; tag < static_cast<int>(pad->keys_.size()); ++tag)
        pad->keys_[tag]->addAction(ControlEvent::TouchUpInside, std::function<void()>(pad->scope().guard(
                                                                     [&self, tag] { self.keyButtonClicked(tag); })));
    pad->callButton_->addAction(ControlEvent::TouchUpInside,
                                std::function<void()>(pad->scope().guard([&self] { self.callButtonClicked(); })));
    return pad;
}

// The bar takes the top kBarHeight points and the key area starts right under it; the label is
// inset 20 points on each side.
CallKeyboardView::CallKeyboardView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    const double width = frame.width;

    numberBar_ = View::make<View>(Rect{0, 0, width, kBarHeight});
    addSubview(numberBar_);
    phoneNum_ = View::make<Label>(Rect{20, 0, width - 40, kBarHeight});
    phoneNum_->setUserInteractionEnabled(true);
    numberBar_->addSubview(phoneNum_);

    keyArea_ = View::make<View>(Rect{0, kBarHeight, width, kKeyAreaHeight});
    keyArea_->setBackgroundColor(Color::whiteColor());
    addSubview(keyArea_);
    initKeyButtons();
    // Draws the placeholder, since callNum_ starts empty.
    showNumber();
}

// Tag t sits at column t % 3 and row t / 3. With a width of 375 each key is 125 wide, so tag 4
// lands at x 125, y 50. The contacts key shows its title text, and every other key shows an image
// named from its title, so tag 5 uses vlk_num5 and tag 11 vlk_numdel.
void CallKeyboardView::initKeyButtons() {
    const double width = frame().width;
    const double keyWidth = width / 3;
    const Color primary = Theme::primary();
    const auto pressed = ImageHelpers::imageWithColor(Theme::pressedKey());
    for (int tag = 0; tag < 12; ++tag) {
        const Rect frame{(tag % 3) * keyWidth, (tag / 3) * kKeyHeight, keyWidth, kKeyHeight};
        auto key = View::make<Button>(frame);
        key->setTag(tag);
        key->setBackgroundImage(pressed, ControlState::Highlighted);
        const std::string title = keyTitles()[tag];
        if (tag == kContactsTag) {
            key->setTitle(title);
            key->setTitleColor(primary);
            key->setFont(Font::system(16));
        } else {
            key->setImage(Image::named("vlk_num" + title));
        }
        keyArea_->addSubview(key);
        keys_.push_back(key);
        // A line under each row, and the two lines between the columns.
        if (tag % 3 == 0 && tag / 3 < 4) {
            keyArea_->addSubview(View::make<RealLineView>(Rect{0, frame.y + frame.height, width, 1}, primary));
        }
        // Each vertical line is drawn once: tag 1 draws the one at 2 * keyWidth and tag 3 the one
        // at keyWidth, both 4 * kKeyHeight tall.
        if (tag == 1 || tag == 3) {
            keyArea_->addSubview(View::make<RealLineView>(
                Rect{tag == 1 ? 2 * keyWidth : keyWidth, 0, 1, 4 * kKeyHeight}, primary));
        }
    }
    // The bottom edge sits 12.5 points above the end of the key area: y = 260 - 12.5 - 40 = 207.5,
    // below the four 50-point rows.
    callButton_ = View::make<Button>(Rect{kCallButtonMargin, kKeyAreaHeight - 12.5 - kCallButtonHeight,
                                          width - 2 * kCallButtonMargin, kCallButtonHeight});
    callButton_->setBackgroundColor(primary);
    callButton_->setCornerRadius(kCallButtonHeight / 2);
    callButton_->setClipsToBounds(true);
    callButton_->setTitle(kCallButtonTitle);
    callButton_->setTitleColor(Color::whiteColor());
    callButton_->setImage(Image::named("handOn"));
    keyArea_->addSubview(callButton_);
}

// Joins the pieces in order; the result is empty when nothing is typed.
std::string CallKeyboardView::number() const {
    std::string joined;
    for (const auto& c : callNum_) joined += c;
    return joined;
}

std::shared_ptr<Button> CallKeyboardView::keyButton(int tag) const {
    if (tag < 0 || tag >= static_cast<int>(keys_.size())) return nullptr;
    return keys_[tag];
}

// Only the filled branch sets the label's alpha back to 1.
void CallKeyboardView::showNumber() {
    if (callNum_.empty()) {
        phoneNum_->setText(kPlaceholder);
        phoneNum_->setTextColor(Theme::placeholderText());
        phoneNum_->setFont(Font::system(15));
        phoneNum_->setAlignment(TextAlignment::Right);
        numberBar_->setBackgroundColor(Theme::groupedBackground());
        numberBar_->setAlpha(kEmptyBarAlpha);
        return;
    }
    phoneNum_->setAlpha(1);
    phoneNum_->setText(number());
    phoneNum_->setTextColor(Theme::primary());
    phoneNum_->setFont(Font::system(20));
    phoneNum_->setAlignment(TextAlignment::Center);
    numberBar_->setAlpha(1);
}

// The tone plays before the delegate check, so without a delegate a key only sounds and the number
// stays as it is. Delete removes the last piece and does nothing on an empty number. The contacts
// key leaves the number unchanged but is still reported with its title.
void CallKeyboardView::keyButtonClicked(int tag) {
    if (tag < 0 || tag >= 12) return;
    if (tag != kContactsTag) MsgPlaySound::initSystemSoundWithName(soundNames()[tag], kToneType).play();
    auto owner = delegate();
    if (!owner) return;
    if (tag == kDeleteTag) {
        if (!callNum_.empty()) callNum_.pop_back();
    } else if (tag != kContactsTag) {
        callNum_.emplace_back(keyTitles()[tag]);
    }
    showNumber();
    owner->keyButtonClicked(*this, number(), keyTitles()[tag]);
}

// Reports the current number, which may be empty, with the call title; the number itself is kept.
void CallKeyboardView::callButtonClicked() {
    if (auto owner = delegate()) owner->keyButtonClicked(*this, number(), kCallTitle);
}

// A found number replaces the typed one completely, one piece per character, so delete then
// removes one character at a time. With no number found, the typed one is kept and only the
// warning shows.
void CallKeyboardView::pasteFromPasteboard() {
    const auto taken = numberFromPasteboardStrings(Pasteboard::general().strings());
    if (!taken) {
        UIViewHelper::showWarningWithStatus(kNoNumberWarning);
        return;
    }
    callNum_.clear();
    for (char c : *taken) callNum_.emplace_back(1, c);
    showNumber();
    if (auto owner = delegate()) owner->keyButtonClicked(*this, *taken, kPasteTitle);
}

} // namespace vk
