#pragma once

// The process's resident memory, for tests that bound what hostile input
// may cost: reset the peak, do the work, compare the peak with the memory
// before. Growth, not the total: a sanitizer build keeps freed memory aside.

#include <sys/types.h>

#include <fstream>
#include <string>

namespace vk::test {

// An AddressSanitizer build: its shadow memory and the freed blocks it keeps
// aside make resident memory a figure of the sanitizer more than of the app.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizerBuild = true;
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif

// A figure of a process's /proc/<pid>/status in MB ("VmHWM:" its peak
// resident memory, "VmRSS:" its resident memory now); -1 when unread.
inline double processStatusMb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;  // kB
    }
    return -1;
}

// A figure of /proc/self/status in MB ("VmHWM:" the peak resident memory
// since the last resetPeakMemory(), "VmRSS:" the resident memory now).
inline double statusMb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;  // kB
    }
    return -1;
}

// false where the peak cannot be reset (the growth cannot be measured).
inline bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

} // namespace vk::test
