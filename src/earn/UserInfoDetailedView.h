#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/render/AttributedString.h"
#include "platform/ui/Button.h"

namespace vk {

class Label;

// The earning hub's summary header, one tappable control: a login prompt
// with a "登录" button while nobody is logged in; for a user the
// self-earned reward, the number of fans, the reward earned through fans
// and the level. It follows login, logout and changed account values at
// once. Make it with View::make.
class UserInfoDetailedView : public Button {
public:
    static constexpr double kHeight = 50;

    explicit UserInfoDetailedView(const Rect& frame);

    // Shows the prompt or the figures for the current user.
    void updateUI();
    // The login screens, with their back item.
    void loginInBtnClicked();
    // The text in white 15-point type with the first occurrence of `part`
    // (letters compared without case) in bold 18-point yellow.
    static AttributedString getAttributedTextWith(const std::string& text, const std::string& part);

    const std::shared_ptr<Label>& loginTextLabel() const { return loginTextLabel_; }
    const std::shared_ptr<Button>& loginInBtn() const { return loginInBtn_; }
    const std::shared_ptr<Label>& leftTopLabel() const { return leftTopLabel_; }
    const std::shared_ptr<Label>& leftBottomLabel() const { return leftBottomLabel_; }
    const std::shared_ptr<Label>& rightTopLabel() const { return rightTopLabel_; }
    const std::shared_ptr<Label>& rightBottomLabel() const { return rightBottomLabel_; }

    void didMoveToWindow() override;

private:
    // The figure text of a label; where it would come within 10 points of
    // the header's right edge (or pass its label), in type made smaller
    // until it fits, by 4 points at most.
    void setFigure(Label& label, const std::string& text, const std::string& part);

    std::shared_ptr<Label> loginTextLabel_;
    std::shared_ptr<Button> loginInBtn_;
    std::shared_ptr<Label> leftTopLabel_;
    std::shared_ptr<Label> leftBottomLabel_;
    std::shared_ptr<Label> rightTopLabel_;
    std::shared_ptr<Label> rightBottomLabel_;
    bool observing_ = false;
};

} // namespace vk
