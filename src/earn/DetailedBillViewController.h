#pragma once

#include <memory>
#include <string>

#include "earn/DetailedBillTableView.h"
#include "earn/DetailedPagesViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Color.h"

namespace vk {

class Button;
class Label;

// "我的余额": the reward balance and the talk time in two circles, "提现"
// (the withdrawal screen), and the bills on three pages: "自己赚", "粉丝赚"
// and "提现明细". Opening it sends MinuteList for each page. After a
// withdrawal (the login notification) it asks for the account again, the
// circles take the new balances, and "提现明细" starts again from page 1.
class DetailedBillViewController : public DetailedPagesViewController {
public:
    // The circles' colour.

    DetailedBillViewController();

    // Pushes a new withdrawal screen, animated.
    void cashingOutBtnClicked();

    Label& moneyLabel() const { return *moneyLabel_; }
    Label& minuteLabel() const { return *minuteLabel_; }
    Button& cashingOutButton() const { return *cashingOutButton_; }
    DetailedBillTableView& billPage(size_t index) const;

    // "赏金\n%.2f元" and "话费\n%@" of the held user (empty values when
    // nobody is held).
    static std::string moneyText(double money);
    static std::string minuteText(const std::string& minute);

protected:
    void createViews() override;
    void createEvents() override;

private:
    void showBalances();

    std::shared_ptr<Label> moneyLabel_;
    std::shared_ptr<Label> minuteLabel_;
    std::shared_ptr<Button> cashingOutButton_;
};

} // namespace vk
