#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace vk {

class Button;
class CallWaysSheetView;
class CallingViewDelegate;
class Label;

// What the call-way sheet tells the screen that showed it: 0 cancel, 1 the
// service's call-back call, 2 an ordinary call through the phone's dialler.
class CallWaysSheetViewDelegate {
public:
    virtual ~CallWaysSheetViewDelegate() = default;
    virtual void buttonClicked(CallWaysSheetView& sheet, int index) = 0;
};

// A sheet that slides up from the bottom over a dimmed screen: the talk time
// left ("剩余免费通话时间: ..."), "免费电话", "普通电话" and "取消". Only the
// three buttons close it; "免费电话" goes through the login gate.
class CallWaysSheetView : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    enum Choice { Cancel = 0, FreeCall = 1, OrdinaryCall = 2 };
    static constexpr double kSheetHeight = 250;
    static constexpr double kAnimationSeconds = 0.2;
    static constexpr const char* kTalkTimeFormat = "剩余免费通话时间: ";
    static constexpr const char* kFreeCallTitle = "免费电话";
    static constexpr const char* kOrdinaryCallTitle = "普通电话";
    static constexpr const char* kCancelTitle = "取消";

    // Covers the main screen whatever the frame.
    static std::shared_ptr<CallWaysSheetView> create();
    explicit CallWaysSheetView(Key);

    void setDelegate(std::weak_ptr<CallWaysSheetViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Onto the key window; the sheet slides up over 0.2 s.
    void show();
    // The sheet slides down and the dimming fades over 0.2 s; then it leaves.
    void disMiss();
    // A button of tag 0, 1 or 2: closes the sheet, then tells the delegate
    // (tag 1 only while a user is logged in; else the login screens show).
    void btnClicked(int tag);

    const std::shared_ptr<View>& sheetView() const { return sheetView_; }
    const std::shared_ptr<Label>& talkTimeLabel() const { return talkTimeLabel_; }

    // What a screen does with a choice for the name and number it holds:
    // 1 opens the calling overlay, 2 hands "tel:<number>" to the phone's
    // dialler, 0 nothing.
    static void placeCall(int index, const std::optional<std::string>& name, const std::string& number,
                          std::weak_ptr<CallingViewDelegate> opener);

private:
    void initSubViews();

    std::weak_ptr<CallWaysSheetViewDelegate> delegate_;
    std::shared_ptr<Button> backView_;
    std::shared_ptr<View> sheetView_;
    std::shared_ptr<Label> talkTimeLabel_;
};

} // namespace vk
