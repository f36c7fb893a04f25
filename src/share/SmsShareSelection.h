#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ABPersonModel.h"

namespace vk {

// The contacts ticked in the SMS invitation picker, in the order they were
// ticked. A row stands for one number of one person, so a tick belongs to
// the person's record id and that number.
class SmsShareSelection {
public:
    static constexpr const char* kSeparator = "，";

    // Ticks an unticked row, unticks a ticked one; returns whether it is
    // ticked now.
    bool toggle(const ABPersonModel& person);
    bool contains(const ABPersonModel& person) const;
    void clear() { selected_.clear(); }
    const std::vector<ABPersonModel>& selectedPersonArray() const { return selected_; }

    // The numbers of the ticked rows in ticking order, joined by the
    // full-width comma; rows without a number are skipped.
    std::string joinedNumbers() const;

private:
    std::vector<ABPersonModel> selected_;
};

} // namespace vk
