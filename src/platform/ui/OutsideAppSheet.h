#pragma once

#include <memory>
#include <vector>

#include "platform/clients/OutsideAppScreen.h"
#include "platform/ui/DimmedAlertWindow.h"
#include "platform/ui/View.h"

namespace vk {

class ChromeButton;

// An outside app's screen as our views draw it: a sheet at the bottom of a
// window of its own above the app (alert level, key while it shows) over a
// dim: the app's name, the title, what our app handed it, then the buttons
// of its outcomes, the main one filled and "取消" last. A tap on a button
// closes the sheet and chooses that outcome; the dim takes no choice.
class OutsideAppSheet : public View {
public:
    explicit OutsideAppSheet(OutsideAppRequest request);
    ~OutsideAppSheet() override;

    // Makes the stand-ins of the outside apps show their waiting requests
    // as sheets; uninstall() leaves them off the screen again.
    static void install();
    static void uninstall();

    const OutsideAppRequest& request() const { return request_; }
    View* buttonView(size_t index) const;

    void show();
    // Closes without choosing.
    void close();
    bool isVisible() const;

    void layoutSubviews() override;

private:
    void tapped(size_t index);

    OutsideAppRequest request_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<ChromeButton> appLabel_, titleLabel_;
    std::vector<std::pair<std::shared_ptr<ChromeButton>, std::shared_ptr<ChromeButton>>> details_;
    std::vector<std::shared_ptr<ChromeButton>> buttons_;
    std::vector<std::shared_ptr<View>> separators_;
    DimmedAlertWindow window_;
};

} // namespace vk
