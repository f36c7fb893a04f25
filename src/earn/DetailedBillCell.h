#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace vk {

class Label;

// One 70-point row of the bill and task lists: the name in bold, the amount
// in yuan under it at the left, the time at the right.
class DetailedBillCell : public TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DetailedBillCell";
    static constexpr double kRowHeight = 70;

    DetailedBillCell();

    // The amount reads "%.2f元".
    void setRow(const std::string& name, double amount, const std::string& time);

    Label& titleLabel() const { return *titleLabel_; }
    Label& minutesLabel() const { return *minutesLabel_; }
    Label& timeLabel() const { return *timeLabel_; }

    // "%.2f元" of an amount in yuan.
    static std::string amountText(double amount);

private:
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> minutesLabel_;
    std::shared_ptr<Label> timeLabel_;
};

} // namespace vk
