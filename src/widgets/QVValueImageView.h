#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace vk {

class Button;
class TextField;

// A bordered text field with an icon button at its right (the recharge
// screen's input rows). A tap on the button runs the block given at
// creation, if any.
class QVValueImageView : public View {
public:
    using Block = std::function<void()>;

    // Frame W x H: the field at (15, 0), W - 75 wide, full height; the
    // button H x H at (W - 15 - H, 0) showing the named image.
    QVValueImageView(const Rect& frame, const std::string& iconName, Block callBack);

    const std::shared_ptr<TextField>& textField() const { return textField_; }
    const std::shared_ptr<Button>& iconBtn() const { return iconBtn_; }

    // The button's action: runs the block (nothing without one).
    void iconBtnClicked();

private:
    std::shared_ptr<TextField> textField_;
    std::shared_ptr<Button> iconBtn_;
    // Shared with the button's action, which must not outlive it.
    std::shared_ptr<const Block> callBack_;
};

} // namespace vk
