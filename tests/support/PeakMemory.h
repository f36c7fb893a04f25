#pragma once

// The process's resident memory, for tests that bound what hostile input
// may cost: reset the peak, do the work, compare the peak with the memory
// before. Growth, not the total: a sanitizer build keeps freed memory aside.

#include <fstream>
#include <string>

namespace vk::test {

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
