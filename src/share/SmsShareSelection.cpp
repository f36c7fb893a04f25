/*
 * Keeps the ticked SMS picker rows in ticking order, matching a row by record id and number
 * together, and joins their numbers.
 */
#include "share/SmsShareSelection.h"

#include <algorithm>

namespace vk {

namespace {
bool sameRow(const ABPersonModel& a, const ABPersonModel& b) {
    return a.personModelID == b.personModelID && a.phoneNumber == b.phoneNumber;
}
} // namespace

// Finds the row by linear search; ticking a ticked row removes it, so no row is held twice.
bool SmsShareSelection::toggle(const ABPersonModel& person) {
    auto found = std::find_if(selected_.begin(), selected_.end(),
                              [&](const ABPersonModel& p) { return sameRow(p, person); });
    if (found != selected_.end()) {
        selected_.erase(found);
        return false;
    }
    selected_.push_back(person);
    return true;
}

bool SmsShareSelection::contains(const ABPersonModel& person) const {
    return std::any_of(selected_.begin(), selected_.end(), [&](const ABPersonModel& p) { return sameRow(p, person); });
}

std::string SmsShareSelection::joinedNumbers() const {
    std::string joined;
    for (const auto& person : selected_) {
        // A row without a number adds no separator: A, none, B gives A，B.
        if (!person.phoneNumber || person.phoneNumber->empty()) continue;
        if (!joined.empty()) joined += kSeparator;
        joined += *person.phoneNumber;
    }
    return joined;
}

} // namespace vk
