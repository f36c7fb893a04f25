#pragma once

#include <memory>
#include <string>

#include "model/CallHistoryModel.h"
#include "platform/ui/TableViewCell.h"

namespace vk {

class Label;

// The 70-point row of a call: the name in bold over the number in grey on
// the left, the call time in grey on the right (none for a contact).
class CallRecordCell : public TableViewCell {
public:
    static constexpr double kHeight = 70;
    static constexpr const char* kStrangerName = "陌生人";

    explicit CallRecordCell(const std::string& reuseIdentifier);

    // Name, number and time of the record.
    void showRecord(const CallHistoryModel& record);

    const std::shared_ptr<Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<Label>& phoneNumberLabel() const { return phoneNumberLabel_; }
    const std::shared_ptr<Label>& cityLabel() const { return cityLabel_; }
    const std::shared_ptr<Label>& dateLabel() const { return dateLabel_; }

private:
    std::shared_ptr<Label> nameLabel_;
    std::shared_ptr<Label> phoneNumberLabel_;
    std::shared_ptr<Label> cityLabel_;
    std::shared_ptr<Label> dateLabel_;
};

} // namespace vk
