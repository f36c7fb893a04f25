#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace vk {

class Button;
class Label;

// A row of the SMS invitation picker: a tick box at the left, the name in
// black and the number in grey at the right. The tick box shows the state
// only; the row takes the taps.
class SelectPersonCell : public TableViewCell {
public:
    static constexpr const char* kNotTickedImage = "cell_no_select_icon";
    static constexpr const char* kTickedImage = "cell_select_icon";

    explicit SelectPersonCell(std::string reuseIdentifier);

    Button& isSelectedBtn() const { return *isSelectedBtn_; }
    Label& nameLabel() const { return *nameLabel_; }
    Label& phoneNumberLabel() const { return *phoneNumberLabel_; }

private:
    std::shared_ptr<Button> isSelectedBtn_;
    std::shared_ptr<Label> nameLabel_;
    std::shared_ptr<Label> phoneNumberLabel_;
};

} // namespace vk
