#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "screens/AlertButtonItem.h"

namespace vk {

class Button;
class Label;
class Window;

// The app's own alert: an optional title, a content view the caller gives
// and a row of equal-width buttons (the cancel item leftmost) on a white
// panel in the middle of the screen. It shows in one overlay window shared
// by all these alerts, above the system alerts, over a 50 % black dim, pops
// in, and slides down out of the screen when it closes - after a button tap
// unless manualDisMiss is set.
class BaseAlertView : public View {
public:
    static constexpr double kPanelMargin = 30;       // left and right of the panel
    static constexpr double kPanelInitialY = 200;
    static constexpr double kPanelInitialHeight = 250;
    static constexpr double kPanelCornerRadius = 5;
    static constexpr double kTitleHeight = 50;
    static constexpr double kStartYWithTitle = 51;   // content top under a title
    static constexpr double kButtonRowHeight = 51;
    static constexpr double kButtonHeight = 50;
    static constexpr double kPanelExtraHeight = 52;  // panel height beyond title and content
    static constexpr double kShowDuration = 0.35;
    static constexpr double kShowStartScale = 1.3;
    static constexpr double kDismissDuration = 0.4;

    // A full-screen alert. No title (nullopt) means no title area; the
    // content view may be null (no content). The cancel item is the first
    // button, the other items follow in order.
    BaseAlertView(std::optional<std::string> title, std::shared_ptr<View> contentView, AlertButtonItem cancelItem,
                  std::vector<AlertButtonItem> otherItems = {});
    ~BaseAlertView() override;

    const std::optional<std::string>& title() const { return title_; }
    // Only with a title.
    Label* titleLabel() const { return titleLabel_.get(); }
    View* contentView() const { return contentView_.get(); }
    // A null view is ignored. Otherwise the view replaces the content, its
    // top at startY(), and the panel takes its height.
    void setContentView(std::shared_ptr<View> view);
    View* containerView() const { return containerView_.get(); }
    View* bottomView() const { return bottomView_.get(); }
    const std::vector<AlertButtonItem>& buttonsArray() const { return buttonsArray_; }
    // The button of item `index` (0 the cancel item); nullptr out of range.
    Button* button(int index) const;
    double startY() const { return startY_; }

    bool manualDisMiss() const { return manualDisMiss_; }
    // true: a button tap runs the item's action and leaves the alert open.
    void setManualDisMiss(bool manual) { manualDisMiss_ = manual; }

    // Puts the alert in the overlay window (made key), replacing at once any
    // alert it shows, and pops it in.
    void show();
    // Slides the alert down out of the screen; at the end the overlay window
    // goes and the app window is key again. Nothing when the alert is not
    // the one the overlay shows, or is already closing.
    void dismiss();
    bool isShowing() const;
    bool isDismissing() const { return dismissing_; }

    // The overlay window while one exists.
    static std::shared_ptr<Window> overlayWindow();

    // Panel height from the title and the content, button row under the
    // content, panel centred on the screen.
    void updateLayout();

private:
    void buildViews();
    void buttonClicked(int tag);
    void finishDismiss(unsigned long generation);

    std::optional<std::string> title_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> containerView_;
    std::shared_ptr<View> bottomView_;
    std::vector<AlertButtonItem> buttonsArray_;
    std::vector<std::shared_ptr<Button>> buttons_;
    double startY_ = 0;
    bool manualDisMiss_ = false;
    bool dismissing_ = false;
    // The window that was key before the alert; weak: the application owns it.
    std::weak_ptr<Window> keyWindow_;
};

} // namespace vk
