// Cold start: from the start of the app's process to the first rendered
// frame of the tab shell, headless, with no launch picture stored, against
// the local stand-in of the service on a loopback port.
//
// Each iteration starts `velkor --headless --snapshot DIR --run-for 0` with a
// fresh data folder. The headless shell writes the screen to DIR/launch.png
// as soon as the launch has settled, then ends. Beside each start of the app
// the floor program (floor_first_png: cairo, pango and libpng writing one
// picture of the same size) starts too, so that both figures come from the
// same moment of the machine. Figures, medians over the runs:
//   real_time          process start to process exit (an upper bound)
//   first_frame_ms     process start until launch.png is complete
//   floor_ms           process start until the floor's PNG is complete
//   ratio              first_frame_ms / floor_ms (goal: at most 1.4)
//   cpu_ms, floor_cpu_ms  processor time (user and system, all threads) of
//                      the app's run and of the floor's: less bent by a busy
//                      machine than the times on the clock
//
// The binaries are found next to this one in the build tree (../src/velkor,
// ../tools/localservice/velkor-localservice, floor_first_png), or through
// VELKOR_BIN, VELKOR_LOCALSERVICE_BIN and VELKOR_FLOOR_BIN.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

fs::path buildDir() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path().parent_path();
}

fs::path binary(const char* variable, const fs::path& fallback) {
    const char* set = std::getenv(variable);
    return set && *set ? fs::path(set) : buildDir() / fallback;
}

pid_t spawn(const std::vector<std::string>& args, int stdoutFd = -1) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The local service on a free loopback port; stopped with the object.
class LocalService {
public:
    LocalService() {
        fs::path bin = binary("VELKOR_LOCALSERVICE_BIN", "tools/localservice/velkor-localservice");
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("no pipe");
        pid_ = spawn({bin.string(), "--port", "0"}, fds[1]);
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            throw std::runtime_error("cannot start " + bin.string());
        }
        // "... listens on http://127.0.0.1:PORT (sample data: ...)"
        std::string out;
        char buffer[256];
        while (out.find('\n') == std::string::npos) {
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, size_t(n));
        }
        close(fds[0]);
        auto at = out.find("http://127.0.0.1:");
        if (at == std::string::npos) throw std::runtime_error("the local service did not start: " + out);
        port_ = std::atoi(out.c_str() + at + std::strlen("http://127.0.0.1:"));
    }
    ~LocalService() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

fs::path makeTempDir(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string("velkor-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    return pattern;
}

fs::path writeSettings(const fs::path& folder, int port, const fs::path& dataRoot) {
    fs::path sample = fs::path(VELKOR_SOURCE_DIR) / "settings.sample.json";
    std::ifstream in(sample);
    nlohmann::json settings = nlohmann::json::parse(in);
    settings["service"]["host"] = "127.0.0.1";
    settings["service"]["port"] = port;
    settings["reachability"]["probeHost"] = "127.0.0.1";
    settings["storage"]["dataRoot"] = dataRoot.string();
    fs::path file = folder / "settings.json";
    std::ofstream(file) << settings.dump(2);
    return file;
}

// launch.png is written whole when its size stops changing and the PNG's
// closing chunk is there.
bool pngComplete(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    auto size = std::streamoff(in.tellg());
    if (size < 12) return false;
    in.seekg(size - 8);
    char tail[8];
    in.read(tail, 8);
    return std::string(tail, 4) == "IEND";
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct PngRun {
    double wallMs;  // from the start until the PNG was complete
    double cpuMs;   // processor time of the whole run
};

double milliseconds(const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; }

// Starts `args` and waits for it to end; nothing when it failed or wrote no
// complete `png`.
std::optional<PngRun> timeToPng(const std::vector<std::string>& args, const fs::path& png) {
    const auto start = Steady::now();
    pid_t pid = spawn(args);
    if (pid < 0) return std::nullopt;
    std::optional<double> written;
    int status = 0;
    rusage usage{};
    for (;;) {
        if (!written && pngComplete(png)) {
            written = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
        }
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!written && pngComplete(png)) {
        written = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !written) return std::nullopt;
    return PngRun{*written, milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)};
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
    std::optional<LocalService> service;
    try {
        service.emplace();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const fs::path app = binary("VELKOR_BIN", "src/velkor");
    const fs::path floor = binary("VELKOR_FLOOR_BIN", "bench/floor_first_png");
    const fs::path work = makeTempDir("coldstart");
    std::vector<double> firstFrames, floors, cpu, floorCpu;

    for (auto _ : state) {
        state.PauseTiming();
        const fs::path run = work / std::to_string(firstFrames.size());
        const fs::path dataRoot = run / "data";
        const fs::path snapshots = run / "shots";
        fs::create_directories(dataRoot);
        fs::create_directories(snapshots);
        const fs::path settings = writeSettings(run, service->port(), dataRoot);
        const fs::path floorPng = run / "floor.png";
        auto floorMs = timeToPng({floor.string(), floorPng.string()}, floorPng);
        if (!floorMs) {
            state.SkipWithError(("the floor program did not write its picture: " + floor.string()).c_str());
            break;
        }
        floors.push_back(floorMs->wallMs);
        floorCpu.push_back(floorMs->cpuMs);
        state.ResumeTiming();

        auto firstFrame = timeToPng({app.string(), "--settings", settings.string(), "--headless", "--snapshot",
                                     snapshots.string(), "--run-for", "0"},
                                    snapshots / "launch.png");
        if (!firstFrame) {
            state.SkipWithError("the app did not show its first frame");
            break;
        }
        firstFrames.push_back(firstFrame->wallMs);
        cpu.push_back(firstFrame->cpuMs);
    }
    if (!firstFrames.empty()) {
        state.counters["first_frame_ms"] = median(firstFrames);
        state.counters["floor_ms"] = median(floors);
        state.counters["ratio"] = median(firstFrames) / median(floors);
        state.counters["cpu_ms"] = median(cpu);
        state.counters["floor_cpu_ms"] = median(floorCpu);
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
