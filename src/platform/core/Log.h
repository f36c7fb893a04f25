#pragma once

#include <string>

namespace vk {

// Diagnostics go to the system log only. Never pass a credential or a key.
namespace log {
void debug(const std::string& message);
void info(const std::string& message);
void warning(const std::string& message);
void error(const std::string& message);
} // namespace log

} // namespace vk
