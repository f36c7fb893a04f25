#pragma once

#include <memory>

#include "screens/BaseViewController.h"

namespace vk {

class Button;
class Label;
class QVImageValueView;
class ScrollView;

// "提现": where the reward balance goes ("支付宝" or "微信"), the account
// holder's real name, the account and the amount, "确  定", and the
// withdrawal rules the service sends (RuleList, position 10). A successful
// withdrawal shows the service's message and empties the form; a refused one
// shows the message and keeps it. The spinner goes away with every reply.
class CashingOutViewController : public BaseViewController {
public:
    CashingOutViewController();

    void loadView() override;

    // Selects the tapped choice (one of the two is always selected).
    void typeBtnClicked(Button& sender);
    void submitBtnClicked();
    // Checks the three fields, then sends Withdraw.
    void requestWithdraw();
    // Asks for the rules text.
    void requestRule();

    Button& leftBtn() const { return *leftBtn_; }
    Button& rightBtn() const { return *rightBtn_; }
    QVImageValueView& nameView() const { return *nameView_; }
    QVImageValueView& accountView() const { return *accountView_; }
    QVImageValueView& numberView() const { return *numberView_; }
    Button& submitButton() const { return *submitButton_; }
    Label& roleLabel() const { return *roleLabel_; }

protected:
    void createViews() override;
    void createEvents() override;

private:
    ScrollView& scrollView() const;

    std::shared_ptr<Button> leftBtn_;
    std::shared_ptr<Button> rightBtn_;
    std::shared_ptr<QVImageValueView> nameView_;
    std::shared_ptr<QVImageValueView> accountView_;
    std::shared_ptr<QVImageValueView> numberView_;
    std::shared_ptr<Button> submitButton_;
    std::shared_ptr<Label> roleLabel_;
};

} // namespace vk
