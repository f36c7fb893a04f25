#pragma once

#include <atomic>

namespace vk {

// Process-wide flags of the app's screens, made once on first use.
class GlobalData {
public:
    static GlobalData& sharedGlobalData();

    // Whether the dial screen's keypad is shown. NO until the tab bar
    // controller is made.
    bool ShowingKeyboardView() const { return showingKeyboardView_.load(); }
    void setShowingKeyboardView(bool showing) { showingKeyboardView_.store(showing); }

    GlobalData(const GlobalData&) = delete;
    GlobalData& operator=(const GlobalData&) = delete;

private:
    GlobalData() = default;

    std::atomic<bool> showingKeyboardView_{false};
};

} // namespace vk
