/*
 * Shows one payment record as two 30-point lines: the title with the grey time, then the payment
 * way with the amount. Time and amount are right-aligned in a fixed right column. setModel fills
 * the labels, and layoutSubviews places them from the cell width.
 */
#include "pay/PayRecordCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/RichTextLabel.h"
#include "widgets/Theme.h"

namespace vk {

namespace {
constexpr double kRightWidth = 150;
constexpr double kRightColumn = 160;
constexpr double kRecordLineHeight = 30;
} // namespace

PayRecordCell::PayRecordCell() : TableViewCell(Style::Default, kReuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    titleLbl_ = View::make<RichTextLabel>();
    timeLbl_ = View::make<Label>();
    payWayLbl_ = View::make<Label>();
    moneyLbl_ = View::make<Label>();
    // Only the three plain labels get the 15-point system font; the rich-text title keeps its own
    // styling.
    for (const auto& label : {timeLbl_, payWayLbl_, moneyLbl_}) label->setFont(Font::system(15));
    timeLbl_->setAlignment(TextAlignment::Right);
    moneyLbl_->setAlignment(TextAlignment::Right);
    timeLbl_->setTextColor(Color::gray());
    payWayLbl_->setTextColor(Color::darkGray());
    for (const std::shared_ptr<View>& label : std::initializer_list<std::shared_ptr<View>>{
             titleLbl_, timeLbl_, payWayLbl_, moneyLbl_})
        contentView()->addSubview(label);
}

PayRecordCell::~PayRecordCell() = default;

void PayRecordCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double W = bounds().width;
    titleLbl_->setFrame({10, 10, W - kRightColumn, kRecordLineHeight});
    // The right column starts 160 points from the right edge and is 150 wide, so in a 375-point
    // cell the time spans x 215 to 365.
    timeLbl_->setFrame({W - kRightColumn, 10, kRightWidth, kRecordLineHeight});
    // The second line starts at y 40 and ends at 70, inside the cell's 80-point height.
    payWayLbl_->setFrame({10, 40, W - kRightColumn, kRecordLineHeight});
    moneyLbl_->setFrame({W - kRightColumn, 40, kRightWidth, kRecordLineHeight});
}

// A record without PayType gives only the prefix.
std::string PayRecordCell::payWayText(const OrderModel& model) { return "支付方式: " + model.PayType.value_or(""); }

std::string PayRecordCell::moneyText(const OrderModel& model) {
    return "金额: " + Theme::amount(model.Price);
}

void PayRecordCell::setModel(const OrderModel& model) {
    titleLbl_->setText(model.AppName.value_or(""));
    timeLbl_->setText(model.CreateTime.value_or(""));
    payWayLbl_->setText(payWayText(model));
    moneyLbl_->setText(moneyText(model));
    setNeedsLayout();
}

} // namespace vk
