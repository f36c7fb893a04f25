#pragma once

#include <memory>
#include <string>
#include <utility>

namespace vk {

class HttpTask;

// The handle of one of the user's errands (ErrandCommands.h), as an errand
// command returns it. It goes to the app's errand owner (Errands::keep);
// no screen can keep it, so a screen that goes cannot cancel it.
class Errand {
public:
    // No request: the network gate refused it (its failure block was told).
    Errand() = default;

    const std::string& command() const { return command_; }
    bool wasSent() const { return static_cast<bool>(request_); }

private:
    friend class BaseModuleData;
    friend class Errands;
    Errand(std::string command, std::shared_ptr<HttpTask> request)
        : command_(std::move(command)), request_(std::move(request)) {}

    std::string command_;
    std::shared_ptr<HttpTask> request_;
};

} // namespace vk
