// The helper of bench/heavy_user_window.sh:
//
//   heavy_user_tool data DIR PEOPLE RECORDS [NUMBERS_EACH]
//       writes a made-up address book of PEOPLE people (DIR/AddressBook.vcf)
//       and RECORDS call records (DIR/Documents/CallHistory.sqlite) into the
//       app's data folder DIR; 0 writes none of that kind.
//   heavy_user_tool watch PID [QUIET_MS] [LIMIT_S]
//       follows the main thread of process PID from now until it has been
//       quiet for QUIET_MS (default 700) and prints, from the process's own
//       scheduler figures (/proc/PID/task/PID/schedstat):
//         main_ms=  the main thread's time on the CPU until it went quiet
//         wall_ms=  the time until it went quiet
//         stall_ms= the longest stretch in which the main thread never went
//                   back to wait for events (no voluntary context switch)
//                   while busy (running or waiting for a CPU) for at least
//                   half of it
//         peak_mib= the process's peak resident memory (VmHWM)
//       "Quiet" is under 3% of the CPU on the main thread over QUIET_MS; a
//       busy sample (2 ms each) is one in which it ran over a quarter of it.

#include <time.h>

#include <chrono>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "HeavyUserData.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sched {
    double running = 0;  // ms on the CPU
    double waiting = 0;  // ms runnable, waiting for a CPU
    bool ok = false;
};

Sched readSched(const std::string& path) {
    std::ifstream in(path);
    unsigned long long run = 0, wait = 0;
    Sched s;
    if (in >> run >> wait) s = {run / 1e6, wait / 1e6, true};
    return s;
}

// How often the thread has given up the CPU of its own accord (waited for
// events, a timer, a lock); -1 when unread.
long voluntarySwitches(const std::string& status) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    }
    return -1;
}

double peakMiB(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

int watch(int pid, double quietMs, double limitS) {
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
    const Sched start = readSched(path);
    if (!start.ok) {
        std::cerr << "heavy_user_tool: no process " << pid << "\n";
        return 1;
    }
    const auto begin = Clock::now();
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    Sched last = start;
    auto lastAt = begin;
    // The last sample in which the main thread was busy, and its time on the
    // CPU then.
    auto busyAt = begin;
    double busyRunning = start.running;
    // The samples of the last QUIET_MS: (time, time on the CPU).
    std::deque<std::pair<Clock::time_point, double>> recent{{begin, start.running}};
    // A stall: the thread busy (running or waiting for a CPU) for most of a
    // stretch in which it never gave up the CPU of its own accord, so never
    // went back to its loop for the next event.
    const std::string status = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status";
    long switches = voluntarySwitches(status);
    auto stretchAt = begin;
    Sched stretchStart = start;
    double stall = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto now = Clock::now();
        const Sched s = readSched(path);
        if (!s.ok) break;
        const double wall = ms(now - lastAt);
        const long switchesNow = voluntarySwitches(status);
        const double stretch = ms(now - stretchAt);
        const double used = (s.running - stretchStart.running) + (s.waiting - stretchStart.waiting);
        if (used >= 0.5 * stretch) stall = std::max(stall, stretch);
        if (switchesNow != switches) {
            switches = switchesNow;
            stretchAt = now;
            stretchStart = s;
        }
        // Busy: it ran more than a quarter of the sample's time.
        if (s.running - last.running > 0.25 * wall) {
            busyAt = now;
            busyRunning = s.running;
        }
        last = s;
        lastAt = now;
        recent.emplace_back(now, s.running);
        while (recent.size() > 2 && ms(now - recent[1].first) >= quietMs) recent.pop_front();
        // Quiet: under 3% of the CPU over the last QUIET_MS (a timer's small
        // work now and then is no work of the step).
        if (ms(now - begin) >= quietMs && ms(now - recent.front().first) >= quietMs &&
            s.running - recent.front().second < 0.03 * quietMs)
            break;
        if (ms(now - begin) > limitS * 1000) {
            std::cerr << "heavy_user_tool: not quiet within " << limitS << " s\n";
            break;
        }
    }
    std::printf("main_ms=%.0f wall_ms=%.0f stall_ms=%.0f peak_mib=%.1f\n", busyRunning - start.running,
                ms(busyAt - begin), stall, peakMiB(pid));
    return 0;
}

int data(const std::filesystem::path& dir, int people, int records, int numbersEach) {
    std::filesystem::create_directories(dir / "Documents");
    if (people > 0 &&
        !vk::bench::writeHeavyUserBook(dir / "AddressBook.vcf", vk::bench::heavyUserPeople(people, numbersEach))) {
        std::cerr << "heavy_user_tool: cannot write the address book\n";
        return 1;
    }
    if (records > 0 && !vk::bench::writeHeavyUserRecords(dir / "Documents" / "CallHistory.sqlite", records)) {
        std::cerr << "heavy_user_tool: cannot write the call records\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "data" && (argc == 5 || argc == 6))
        return data(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argc == 6 ? std::atoi(argv[5]) : 0);
    if (command == "watch" && argc >= 3 && argc <= 5)
        return watch(std::atoi(argv[2]), argc > 3 ? std::atof(argv[3]) : 700, argc > 4 ? std::atof(argv[4]) : 120);
    std::cerr << "usage: heavy_user_tool data DIR PEOPLE RECORDS [NUMBERS_EACH]\n"
                 "       heavy_user_tool watch PID [QUIET_MS] [LIMIT_S]\n";
    return 2;
}
