/*
 * Builds one bill row in code: three labels laid out against the screen width, filled by setRow,
 * which formats the amount through amountText.
 */
#include "earn/DetailedBillCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "widgets/Theme.h"

namespace vk {

DetailedBillCell::DetailedBillCell() : TableViewCell(Style::Default, kReuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    const double W = Screen::main().bounds().width;
    View& content = *contentView();

    titleLabel_ = View::make<Label>(Rect{10, 10, W - 20, 30});
    titleLabel_->setFont(Font::bold(17));
    content.addSubview(titleLabel_);

    minutesLabel_ = View::make<Label>(Rect{10, 40, 100, 20});
    minutesLabel_->setFont(Font::system(15));
    minutesLabel_->setTextColor(Theme::primary());
    content.addSubview(minutesLabel_);

    // Starts where the amount label ends (x 110) and stops 10 points short of the right edge, so
    // on a 375-point screen it is 255 wide.
    timeLabel_ = View::make<Label>(Rect{110, 40, W - 10 - 110, 20});
    timeLabel_->setFont(Font::system(15));
    timeLabel_->setTextColor(Color::gray());
    timeLabel_->setAlignment(TextAlignment::Right);
    content.addSubview(timeLabel_);
}

void DetailedBillCell::setRow(const std::string& name, double amount, const std::string& time) {
    titleLabel_->setText(name);
    // The label named for minutes carries the formatted amount.
    minutesLabel_->setText(amountText(amount));
    timeLabel_->setText(time);
}

std::string DetailedBillCell::amountText(double amount) {
    return Theme::yuan(amount);
}

} // namespace vk
