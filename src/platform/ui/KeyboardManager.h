#pragma once

#include <memory>

namespace vk {

class View;

// Keeps the text being edited above the on-screen keyboard. While enabled:
// when a text input starts editing and the keyboard (216 points high, at the
// bottom of the screen) would cover it, the root content of its window (the
// window's subview that holds the input) moves up just enough to show it
// 10 points above the keyboard (by its bounds origin, so that the window's
// layout of its root view keeps the move), and moves back when editing ends;
// a touch that begins outside the input being edited ends the editing.
class KeyboardManager {
public:
    static constexpr double keyboardHeight = 216;
    static constexpr double gapAboveKeyboard = 10;
    static constexpr double animationDuration = 0.25;

    static KeyboardManager& shared();

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Whether a text input is editing (the keyboard is up), enabled or not.
    bool isKeyboardVisible() const { return input_ != nullptr; }
    // How far the root content is moved up now, in points.
    double shift() const { return shift_; }

    // Called by the text inputs when they become and stop being the first
    // responder.
    void inputDidBeginEditing(View& input);
    void inputDidEndEditing(View& input);

    // Called by the window's touch dispatch when a touch begins on `hit`
    // (nullptr: on nothing).
    void touchBegan(View* hit);

    // Forgets every input and moves nothing back (between tests).
    void reset();

private:
    KeyboardManager() = default;
    void moveContainer(View& container, double shift);
    void restore();

    bool enabled_ = false;
    // The input editing now; compared, never followed (inputs report their
    // end before they go away).
    const View* input_ = nullptr;
    std::weak_ptr<View> container_;
    double originalY_ = 0;
    double shift_ = 0;
};

} // namespace vk
