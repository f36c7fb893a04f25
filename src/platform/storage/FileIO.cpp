#include "platform/storage/FileIO.h"

#include <cerrno>
#include <cstdio>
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

Result<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& suffix) {
    for (int n = 0; n < 10000; ++n) {
        std::filesystem::path target = path;
        target += suffix;
        if (n > 0) target += "." + std::to_string(n);
        // RENAME_NOREPLACE: the name is checked and taken in one step.
        int moved = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            // A file system without that flag: a hard link is just as exclusive.
            moved = ::link(path.c_str(), target.c_str());
            if (moved == 0) ::unlink(path.c_str());
        }
        if (moved == 0) {
            syncFolder(path.parent_path());
            return target;
        }
        if (errno != EEXIST) {
            return Failure{"cannot move " + path.string() + " aside: " + lastError().message()};
        }
    }
    return Failure{"cannot move " + path.string() + " aside: every spare name is taken"};
}

} // namespace vk
