#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vk {

// What a payment manager reports: the payment client's status and its
// message for the user (none when the client gave none). Main thread.
using PaymentCallback = std::function<void(int status, const std::optional<std::string>& message)>;

} // namespace vk
