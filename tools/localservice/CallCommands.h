#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vk::localservice {

// The calls the local service "rang back": Call remembers the number and the
// time (its reply is the sample data's), CallHistory lists an account's
// calls, oldest first. The caller checks the user and serialises the calls.
class CallCommands {
public:
    void record(std::int64_t account, const std::string& number);
    // The CallHistory reply: the rows, or "暂无通话记录" when there are none.
    nlohmann::json history(std::int64_t account) const;

private:
    struct PlacedCall {
        std::string number;
        std::string time;  // "yyyy-MM-dd HH:mm:ss"
    };
    std::map<std::int64_t, std::vector<PlacedCall>> calls_;
};

} // namespace vk::localservice
