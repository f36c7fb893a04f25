#include "platform/storage/FileIO.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"

namespace vk {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Makes the rename itself durable. A failure here does not undo the write.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool fail(const std::filesystem::path& path, std::error_code code, std::error_code* why) {
    log::warning("cannot write " + path.string() + ": " + code.message());
    if (why) *why = code;
    return false;
}

} // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code* why) {
    if (path.filename().empty()) return fail(path, std::make_error_code(std::errc::invalid_argument), why);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) return fail(path, code, why);

    std::string temporary = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fail(path, lastError(), why);

    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!written) code = lastError();
    if (::close(fd) != 0 && written) {
        written = false;
        code = lastError();
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0) {
        syncFolder(folder);
        if (why) why->clear();
        return true;
    }
    if (written) code = lastError();
    ::unlink(temporary.c_str());
    return fail(path, code, why);
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    content.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

} // namespace vk
