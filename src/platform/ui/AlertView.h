#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DimmedAlertWindow.h"
#include "platform/ui/View.h"

namespace vk {

class ChromeButton;

// The system alert: a title, a message and a row of equal buttons on a
// panel in the middle of the screen, in a window of its own above the app
// (alert level, key while it shows) over a dim. A tap on a button closes
// the alert and reports the button's index to the handler: the cancel
// button is 0 and the other buttons follow in order (without a cancel
// title the other buttons start at 0). Up to two buttons share one row;
// more are stacked.
class AlertView : public View {
public:
    using Handler = std::function<void(int buttonIndex)>;

    AlertView(std::string title, std::string message, std::string cancelTitle,
              std::vector<std::string> otherTitles = {}, Handler handler = nullptr);
    ~AlertView() override;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    std::string buttonTitle(int index) const;
    // 0, or -1 when there is no cancel button.
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
    View* buttonView(int index) const;

    void show();
    // Closes without telling the handler.
    void dismiss();
    bool isVisible() const;

    void layoutSubviews() override;

    static constexpr double kWidth = 270;
    static constexpr double kButtonHeight = 44;

private:
    void tapped(int index);

    std::string title_, message_;
    std::vector<std::string> buttonTitles_;
    bool hasCancel_;
    Handler handler_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<ChromeButton> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<ChromeButton>> buttons_;
    std::vector<std::shared_ptr<View>> separators_;
    DimmedAlertWindow window_;
};

} // namespace vk
