#pragma once

#include <vector>

#include "contacts/ABDataManager.h"

namespace vk {

// A run of the contact list's models in their order, as one task of the
// main queue takes it from a reading off the main thread: groups, the first
// of which may go on with the last group of the run before (same key), and
// the last of which may go on in the next.
struct ABGroupSlice {
    std::vector<ABGroup> groups;
    bool continuesGroup = false;
};

} // namespace vk
