/*
 * Writes PNG snapshots under counted names, each through a hidden temporary file renamed into
 * place; start() sets the clock from which writeDue() and secondsUntilDue() measure the periodic
 * ones.
 */
#include "platform/shell/SnapshotWriter.h"

#include <cstdio>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/shell/ScreenCapture.h"

namespace vk {

namespace {
// What secondsUntilDue reports when no periodic snapshot is scheduled.
constexpr double kNever = 1e9;

// Pads the count to four digits: ("every", 3) gives "every-0003".
std::string numbered(const char* prefix, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s-%04d", prefix, n);
    return name;
}
} // namespace

SnapshotWriter::SnapshotWriter(std::string dir, double interval) : dir_(std::move(dir)), interval_(interval) {}

void SnapshotWriter::start() {
    start_ = Steady::now();
    periodic_ = 0;
    // A zero or negative interval leaves nextDue_ at -1, which turns periodic snapshots off.
    nextDue_ = interval_ > 0 ? interval_ : -1;
}

double SnapshotWriter::elapsed() const { return std::chrono::duration<double>(Steady::now() - start_).count(); }

bool SnapshotWriter::write(const std::string& name) {
    if (dir_.empty()) return false;
    // Written aside and renamed, so a reader never sees half a picture.
    const auto path = std::filesystem::path(dir_) / (name + ".png");
    const auto part = std::filesystem::path(dir_) / ("." + name + ".png.part");
    const bool written = source_ ? ScreenCapture::writePng(source_(), part.string(), ScreenCapture::Encoding::quick)
                                 : ScreenCapture::writePng(part.string(), ScreenCapture::Encoding::quick);
    std::error_code ec;
    if (!written) {
        // What was written of it goes; the last whole picture stays.
        std::filesystem::remove(part, ec);
        return false;
    }
    std::filesystem::rename(part, path, ec);
    if (ec) {
        log::warning("screen capture: cannot write " + path.string());
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

void SnapshotWriter::writeDue() {
    if (nextDue_ <= 0 || dir_.empty()) return;
    if (elapsed() < nextDue_) return;
    // One snapshot per call: with interval 5 and 12 seconds elapsed it writes every-0001 and moves
    // the due time to 10, so the next call, still late, writes every-0002.
    write(numbered("every", ++periodic_));
    nextDue_ += interval_;
}

bool SnapshotWriter::writeRequest() { return write(numbered("request", ++requests_)); }

double SnapshotWriter::secondsUntilDue() const {
    if (nextDue_ <= 0 || dir_.empty()) return kNever;
    double left = nextDue_ - elapsed();
    // Never negative: an overdue snapshot reports 0.
    return left > 0 ? left : 0;
}

} // namespace vk
