#pragma once

#include <functional>
#include <string>

namespace vk {

// Diagnostics go to the system log and the standard error (LogVerbosity.h). No credential or key.
namespace log {
void debug(const std::string& message);
void info(const std::string& message);
void warning(const std::string& message);
void error(const std::string& message);

// Also hands every line to `listener` (any thread) besides the system log;
// nullptr removes it. For tests that check what is written.
using Listener = std::function<void(const std::string& line)>;
void setListener(Listener listener);
} // namespace log

} // namespace vk
