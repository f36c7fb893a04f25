#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vk {

class Image;

// Writes what the screen shows as PNGs into a folder, as both shells do:
// "launch.png" once, "every-NNNN.png" each interval seconds (real time,
// counted from start()), "request-NNNN.png" on request. Does nothing
// without a folder. The pictures are drawn from the window stack unless a
// source gives what the screen already shows.
class SnapshotWriter {
public:
    using Source = std::function<std::shared_ptr<Image>()>;
    SnapshotWriter(std::string dir, double interval);

    // Where the pictures come from (nullptr: drawn afresh each time).
    void setSource(Source source) { source_ = std::move(source); }

    bool enabled() const { return !dir_.empty(); }
    // Starts the periodic count now.
    void start();
    // Writes DIR/name.png now; false without a folder or when writing fails.
    bool write(const std::string& name);
    // Writes the periodic snapshots that have come due.
    void writeDue();
    // Writes the next numbered request snapshot.
    bool writeRequest();
    // Real seconds until the next periodic snapshot (a large number when
    // there is none).
    double secondsUntilDue() const;

private:
    using Steady = std::chrono::steady_clock;
    double elapsed() const;

    std::string dir_;
    Source source_;
    double interval_ = 0;
    Steady::time_point start_ = Steady::now();
    double nextDue_ = -1;
    int periodic_ = 0;
    int requests_ = 0;
};

} // namespace vk
