#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ServiceDouble.h"

namespace vk::localservice {

// The local service's calls: Call "rings the user back" (it remembers the
// number and the time), CancelCall ends the call, CallHistory lists the
// calls the account placed, oldest first. Only for a logged-in user (the
// caller checks); the caller serialises the calls.
class CallCommands {
public:
    static bool handles(const std::string& command);
    nlohmann::json answer(std::int64_t account, const test::RecordedRequest& request);

private:
    struct PlacedCall {
        std::string number;
        std::string time;  // "yyyy-MM-dd HH:mm:ss"
    };
    std::map<std::int64_t, std::vector<PlacedCall>> calls_;
};

} // namespace vk::localservice
