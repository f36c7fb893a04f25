/*
 * Keeps the calls recorded in this process for each account ID, with their local time, and builds
 * the CallHistory reply from them. Each time the reply is built, rows are numbered from 1 in the
 * order the calls were recorded, so recordID is a position rather than a kept key.
 */
#include "localservice/CallCommands.h"

#include <ctime>

namespace vk::localservice {

namespace {

std::string nowText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

void CallCommands::record(std::int64_t account, const std::string& number) {
    calls_[account].push_back({number, nowText()});
}

nlohmann::json CallCommands::history(std::int64_t account) const {
    nlohmann::json rows = nlohmann::json::array();
    if (auto found = calls_.find(account); found != calls_.end()) {
        std::int64_t id = 0;
        for (const auto& call : found->second) {
            rows.push_back(
                {{"recordID", ++id}, {"CallNo", call.number}, {"Minute", 0}, {"CallTime", call.time}, {"Type", 0}});
        }
    }
    // An account with no recorded calls, or one never seen, gets result 0.
    if (rows.empty()) return {{"result", 0}, {"tip", "暂无通话记录"}};
    return {{"result", 1}, {"tip", ""}, {"rows", rows}};
}

} // namespace vk::localservice
