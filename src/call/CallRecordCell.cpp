/*
 * Lays out one call-record row on the cell's content view and fills it from a record. The
 * constructor places fixed-size labels using the main screen's width, and showRecord sets the
 * name, number and time.
 */
#include "call/CallRecordCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace vk {

namespace {

// Shared 14-point grey style for the number, city and time labels.
std::shared_ptr<Label> greyLabel(const Rect& frame) {
    auto label = View::make<Label>(frame);
    label->setFont(Font::system(14));
    label->setTextColor(Color::gray());
    return label;
}

} // namespace

CallRecordCell::CallRecordCell(const std::string& reuseIdentifier)
    : TableViewCell(Style::Default, reuseIdentifier) {
    // The width comes from the main screen, not from the cell's own frame.
    const double width = Screen::main().bounds().width;
    nameLabel_ = View::make<Label>(Rect{10, 10, width - 20, 25});
    nameLabel_->setFont(Font::bold(16));
    nameLabel_->setText(kStrangerName);
    contentView()->addSubview(nameLabel_);
    phoneNumberLabel_ = greyLabel(Rect{10, 35, 120, 25});
    contentView()->addSubview(phoneNumberLabel_);
    cityLabel_ = greyLabel(Rect{10 + 120 + 10, 35, 100, 25});
    contentView()->addSubview(cityLabel_);
    // Spans the full row height, right-aligned, 10 points in from the right edge.
    dateLabel_ = greyLabel(Rect{width - 10 - 160, 0, 160, kHeight});
    dateLabel_->setAlignment(TextAlignment::Right);
    contentView()->addSubview(dateLabel_);
}

void CallRecordCell::showRecord(const CallHistoryModel& record) {
    // An absent name shows as empty text, replacing the stranger name set in the constructor.
    nameLabel_->setText(record.CallNoName.value_or(""));
    phoneNumberLabel_->setText(record.CallNo);
    dateLabel_->setText(record.CallTime);
}

} // namespace vk
