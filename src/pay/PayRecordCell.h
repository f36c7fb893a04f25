#pragma once

#include <memory>
#include <string>

#include "model/OrderModel.h"
#include "platform/ui/TableViewCell.h"

namespace vk {

class Label;
class RichTextLabel;

// One payment record: the product's name markup and the time on the first
// line, the payment way and the amount on the second.
class PayRecordCell : public TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PayRecordCell";
    static constexpr double kHeight = 80;

    PayRecordCell();
    ~PayRecordCell() override;

    // Fills the labels from the record (the record is not kept).
    void setModel(const OrderModel& model);

    // "支付方式: <PayType>" and "金额: <Price with two decimals>".
    static std::string payWayText(const OrderModel& model);
    static std::string moneyText(const OrderModel& model);

    RichTextLabel& titleLbl() { return *titleLbl_; }
    Label& timeLbl() { return *timeLbl_; }
    Label& payWayLbl() { return *payWayLbl_; }
    Label& moneyLbl() { return *moneyLbl_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<RichTextLabel> titleLbl_;
    std::shared_ptr<Label> timeLbl_, payWayLbl_, moneyLbl_;
};

} // namespace vk
