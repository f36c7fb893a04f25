#pragma once

#include <string>

#include "text/BaseHelper.h"

namespace vk {

struct AnalyticsHelper : BaseHelper {
    // Records one named event, without attributes, with the analytics client.
    static void event(const std::string& name);
};

} // namespace vk
