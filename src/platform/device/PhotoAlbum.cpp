/*
 * Keeps PNG pictures in one folder as IMG_<number>.png and lists them in number order. save checks
 * the PNG signature, writes the data to a temporary file and fsyncs it, then hard-links it under
 * the first free number above the highest present. saveAsync runs save on the global queue and
 * delivers its status on the main queue.
 */
#include "platform/device/PhotoAlbum.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"

namespace vk {

namespace {

constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);

// The number of a picture name "IMG_<digits>.png", or 0.
unsigned pictureNumber(const std::string& name) {
    // Nine bytes at least: "IMG_" and ".png" plus one digit. "IMG_0012.png" gives 12;
    // "IMG_12a.png", "IMG_0.png" and numbers too large for unsigned give 0.
    if (name.size() < 9 || name.rfind("IMG_", 0) != 0 || name.substr(name.size() - 4) != ".png") return 0;
    unsigned number = 0;
    const char* first = name.data() + 4;
    const char* last = name.data() + name.size() - 4;
    auto [end, code] = std::from_chars(first, last, number);
    return code == std::errc() && end == last ? number : 0;
}

std::string pictureName(unsigned number) {
    std::string digits = std::to_string(number);
    // Padded to four digits (7 gives "IMG_0007.png"); longer numbers are kept whole.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "IMG_" + digits + ".png";
}

// Reads errno, so it must be called right after the failing call.
std::string systemReason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

PhotoAlbum::PhotoAlbum(std::filesystem::path folder) : folder_(std::move(folder)) {}

PhotoAlbum PhotoAlbum::system() { return PhotoAlbum(AppPaths::current().photos()); }

std::vector<std::filesystem::path> PhotoAlbum::photos() const {
    std::vector<std::pair<unsigned, std::filesystem::path>> found;
    std::error_code code;
    // With the error_code form, a missing or unreadable folder yields no pictures instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, code)) {
        unsigned number = pictureNumber(entry.path().filename().string());
        if (number > 0) found.emplace_back(number, entry.path());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> paths;
    for (auto& [number, path] : found) paths.push_back(std::move(path));
    return paths;
}

Result<std::filesystem::path> PhotoAlbum::save(std::string_view png) const {
    auto failed = [this](std::string reason) {
        log::warning("photo album: cannot save into " + folder_.string() + ": " + reason);
        return Failure{std::move(reason)};
    };
    if (png.size() <= pngSignature.size() || png.substr(0, pngSignature.size()) != pngSignature)
        return failed("not a PNG picture");

    std::error_code code;
    std::filesystem::create_directories(folder_, code);
    if (code) return failed("cannot make the folder: " + code.message());

    // Write the whole picture under a temporary name, then link it under the
    // next free picture name: link never replaces a picture that is there.
    std::string temporary = (folder_ / ".saving-XXXXXX").string();
    // mkostemp replaces the XXXXXX in temporary in place, so temporary names the real file
    // afterwards.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failed(systemReason("cannot write"));
    bool written = writeAll(fd, png) && ::fsync(fd) == 0;
    std::string reason = written ? "" : systemReason("cannot write");
    // A close failure is reported only when writing succeeded, so the first error's reason is
    // kept.
    if (::close(fd) != 0 && written) {
        written = false;
        reason = systemReason("cannot write");
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return failed(reason);
    }

    unsigned number = 1;
    // Starts one above the highest number present: pictures 3 and 10 give 11, and an empty folder
    // gives 1.
    for (const auto& photo : photos()) number = std::max(number, pictureNumber(photo.filename().string()) + 1);
    for (;; ++number) {
        std::filesystem::path file = folder_ / pictureName(number);
        // link fails with EEXIST when the name is taken, and the loop then tries the next number.
        if (::link(temporary.c_str(), file.c_str()) == 0) {
            ::unlink(temporary.c_str());
            log::info("photo album: saved " + file.string());
            return file;
        }
        if (errno != EEXIST) {
            reason = systemReason("cannot name the picture");
            ::unlink(temporary.c_str());
            return failed(reason);
        }
    }
}

void PhotoAlbum::saveAsync(std::string png, std::function<void(Status<>)> completion) const {
    // The album is copied into the task and the data moved, so neither depends on the caller.
    Queue::global().async([album = *this, png = std::move(png), completion = std::move(completion)]() mutable {
        auto result = album.save(png);
        Status<> saved = result ? Status<>::success() : Status<>(result.error());
        Queue::main().async([completion = std::move(completion), saved = std::move(saved)]() mutable {
            // A null completion is skipped, but the save still happens.
            if (completion) completion(std::move(saved));
        });
    });
}

} // namespace vk
