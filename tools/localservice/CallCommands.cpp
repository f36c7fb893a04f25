#include "localservice/CallCommands.h"

#include <algorithm>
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

bool isPhoneNumber(const std::string& text) {
    return !text.empty() && text.size() <= 20 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool CallCommands::handles(const std::string& command) {
    return command == "Call" || command == "CancelCall" || command == "CallHistory";
}

nlohmann::json CallCommands::answer(std::int64_t account, const test::RecordedRequest& request) {
    if (request.command == "Call") {
        const std::string number = request.value("PhoneNo");
        if (!isPhoneNumber(number)) return {{"result", 0}, {"tip", "请输入正确的号码"}};
        calls_[account].push_back({number, nowText()});
        return {{"result", 1}, {"tip", "呼叫成功，请留意来电"}};
    }
    if (request.command == "CancelCall") return {{"result", 1}, {"tip", "已挂断"}};
    nlohmann::json rows = nlohmann::json::array();
    std::int64_t id = 0;
    for (const auto& call : calls_[account]) {
        rows.push_back({{"recordID", ++id}, {"CallNo", call.number}, {"Minute", 0}, {"CallTime", call.time}, {"Type", 0}});
    }
    if (rows.empty()) return {{"result", 0}, {"tip", "暂无通话记录"}};
    return {{"result", 1}, {"tip", ""}, {"rows", rows}};
}

} // namespace vk::localservice
