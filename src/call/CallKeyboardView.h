#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace vk {

class Button;
class CallKeyboardView;
class Label;

// What the dial pad tells its owner: every key, the call button and a paste,
// with the whole number after the change and the title of what was pressed
// (a digit "0"-"9", "del", "通讯录", "拨号" for the call button, "粘贴" for a
// paste).
class CallKeyboardViewDelegate {
public:
    virtual ~CallKeyboardViewDelegate() = default;
    virtual void keyButtonClicked(CallKeyboardView& pad, const std::string& numStr, const std::string& clickedNumStr) = 0;
};

// The dial pad: a 40-point number bar over a 260-point key area with twelve
// keys in a 3 x 4 grid and the call button "呼叫" below them. Each key but
// "通讯录" plays its key tone. A long press (0.4 s) on the number bar pastes
// the first number among the pasteboard's texts. The pad keeps the number;
// the owner (held weakly) decides what a key means. Main thread only.
class CallKeyboardView : public View {
public:
    static constexpr double kBarHeight = 40;
    static constexpr double kKeyAreaHeight = 260;
    static constexpr double kHeight = kBarHeight + kKeyAreaHeight;
    static constexpr double kKeyHeight = 50;
    static constexpr double kLongPressSeconds = 0.4;
    static constexpr int kContactsTag = 9;
    static constexpr int kDeleteTag = 11;

    static constexpr const char* kPlaceholder = "长按粘贴";
    static constexpr const char* kContactsTitle = "通讯录";
    static constexpr const char* kDeleteTitle = "del";
    static constexpr const char* kCallTitle = "拨号";
    static constexpr const char* kPasteTitle = "粘贴";
    static constexpr const char* kCallButtonTitle = "呼叫";
    static constexpr const char* kNoNumberWarning = "你的粘贴板没有号码!";

    // Key titles and key tones by tag.
    static const std::array<const char*, 12>& keyTitles();
    static const std::array<const char*, 12>& soundNames();

    // The number a paste takes from the pasteboard's texts: the first text
    // that, trimmed of surrounding white space and cleaned as the contacts
    // clean numbers (StringHelpers::cleanedPhoneNumber), is an integer. Nothing
    // when no text is.
    static std::optional<std::string> numberFromPasteboardStrings(const std::vector<std::string>& strings);

    // `frame` is as wide as the screen and kHeight high.
    static std::shared_ptr<CallKeyboardView> create(const Rect& frame);
    explicit CallKeyboardView(const Rect& frame);

    void setDelegate(std::weak_ptr<CallKeyboardViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The typed number.
    std::string number() const;

    // The three inputs: a key of that tag, the call button and the long
    // press on the number bar once it has lasted 0.4 s.
    void keyButtonClicked(int tag);
    void callButtonClicked();
    void pasteFromPasteboard();

    const std::shared_ptr<View>& numberBar() const { return numberBar_; }
    const std::shared_ptr<Label>& phoneNum() const { return phoneNum_; }
    const std::shared_ptr<Button>& callButton() const { return callButton_; }
    // The key of a tag (0 to 11).
    std::shared_ptr<Button> keyButton(int tag) const;

private:
    void initKeyButtons();
    // Shows the number: the grey placeholder while it is empty, else the
    // number in blue, centred.
    void showNumber();
    // Held weakly: the delegate is the screen that owns this view.
    std::shared_ptr<CallKeyboardViewDelegate> delegate() const { return delegate_.lock(); }

    std::vector<std::string> callNum_;
    std::weak_ptr<CallKeyboardViewDelegate> delegate_;
    std::shared_ptr<View> numberBar_;
    std::shared_ptr<Label> phoneNum_;
    std::shared_ptr<View> keyArea_;
    std::vector<std::shared_ptr<Button>> keys_;
    std::shared_ptr<Button> callButton_;
};

} // namespace vk
