#include "platform/core/Log.h"
#include "platform/core/LogVerbosity.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace vk::log {

namespace {
std::mutex listenerMutex;
std::mutex standardErrorMutex;
std::atomic<bool> verboseOn{false};

Listener& listener() {
    static Listener instance;
    return instance;
}

const char* levelName(int priority) {
    switch (priority) {
    case LOG_DEBUG: return "debug";
    case LOG_INFO: return "info";
    case LOG_WARNING: return "warning";
    default: return "error";
    }
}

// One message is one line on the terminal: control characters (a line
// break or an escape sequence inside a message) are shown as spaces.
std::string standardErrorLine(int priority, const std::string& message) {
    std::string line = std::string("velkor: ") + levelName(priority) + ": ";
    line.reserve(line.size() + message.size() + 1);
    for (char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        line.push_back(byte < 0x20 || byte == 0x7f ? ' ' : c);
    }
    line.push_back('\n');
    return line;
}

void write(int priority, const std::string& message) {
    static std::once_flag opened;
    // Without a system log socket the line is dropped there; the standard
    // error still has the warnings and errors.
    std::call_once(opened, [] { openlog("velkor", LOG_PID, LOG_USER); });
    syslog(priority, "%s", message.c_str());
    if (priority <= LOG_WARNING || verboseOn.load(std::memory_order_relaxed)) {
        const std::string line = standardErrorLine(priority, message);
        std::lock_guard lock(standardErrorMutex);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    std::lock_guard lock(listenerMutex);
    if (listener()) listener()(message);
}
} // namespace

void setListener(Listener newListener) {
    std::lock_guard lock(listenerMutex);
    listener() = std::move(newListener);
}

void setVerbose(bool on) { verboseOn.store(on, std::memory_order_relaxed); }
bool verbose() { return verboseOn.load(std::memory_order_relaxed); }

void debug(const std::string& message) { write(LOG_DEBUG, message); }
void info(const std::string& message) { write(LOG_INFO, message); }
void warning(const std::string& message) { write(LOG_WARNING, message); }
void error(const std::string& message) { write(LOG_ERR, message); }

} // namespace vk::log
