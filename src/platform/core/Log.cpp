#include "platform/core/Log.h"

#include <mutex>
#include <syslog.h>

namespace vk::log {

namespace {
std::mutex listenerMutex;
Listener& listener() {
    static Listener instance;
    return instance;
}

void write(int priority, const std::string& message) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("velkor", LOG_PID, LOG_USER); });
    syslog(priority, "%s", message.c_str());
    std::lock_guard lock(listenerMutex);
    if (listener()) listener()(message);
}
} // namespace

void setListener(Listener newListener) {
    std::lock_guard lock(listenerMutex);
    listener() = std::move(newListener);
}

void debug(const std::string& message) { write(LOG_DEBUG, message); }
void info(const std::string& message) { write(LOG_INFO, message); }
void warning(const std::string& message) { write(LOG_WARNING, message); }
void error(const std::string& message) { write(LOG_ERR, message); }

} // namespace vk::log
