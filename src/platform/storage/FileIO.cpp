/*
 * Builds the storage code's file operations from POSIX calls: atomic replacement through a flushed
 * temporary file and a rename, owner-only folders and files, clean-up of temporaries left by an
 * interrupted write, whole-file reads, change stamps, and moving a file to a free spare name.
 * Errors come from errno and are returned either as a bool with an std::error_code or as a Status
 * or Result carrying text. The temporary name built in writeFileAtomically is the pattern
 * removeStaleTemporaryFiles matches, so the two must change together.
 */
#include "platform/storage/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"

namespace vk {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Makes the rename itself durable. A failure here does not undo the write.
void syncFolder(const std::filesystem::path& folder) {
    // A folder opened read-only can be fsynced, which flushes its entries, here the new name;
    // O_DIRECTORY refuses anything else.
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

constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;

// Drops group and others' bits from an object that is not a link.
bool dropOthersAccess(const std::filesystem::path& path, std::error_code& code) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        code = lastError();
        return false;
    }
    // chmod would follow a link to its target, so links keep their mode; an object already closed
    // to group and others needs no chmod.
    if (S_ISLNK(info.st_mode) || (info.st_mode & kGroupAndOthers) == 0) return true;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the type bits of
    // st_mode, e.g. 02775 becomes 02700.
    if (::chmod(path.c_str(), info.st_mode & 07777 & ~kGroupAndOthers) != 0) {
        code = lastError();
        return false;
    }
    return true;
}

} // namespace

void failWritesBeyondTheFileSizeLimit() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

// Recurses up to the first folder that exists, then makes the missing ones top-down. E.g. for
// a/b/c with only a present, b then c are made with 0700, less the umask.
bool makePrivateFolders(const std::filesystem::path& folder, std::error_code* why) {
    if (folder.empty()) return true;
    std::error_code code;
    if (std::filesystem::is_directory(folder, code)) return true;
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !makePrivateFolders(parent, why)) return false;
    // EEXIST with a folder there means someone else made it between the check and the mkdir, which
    // counts as success; EEXIST with a file there fails.
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && !(errno == EEXIST && std::filesystem::is_directory(folder, code))) {
        if (why) *why = lastError();
        return false;
    }
    return true;
}

bool makePrivateFile(const std::filesystem::path& path, std::error_code* why) {
    // O_NOFOLLOW fails the open when the last component is a link; an existing file is opened
    // without truncation, a missing one created empty.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (why) *why = lastError();
        return false;
    }
    struct stat info {};
    // fchmod acts on the opened descriptor, so the mode changed is that of the very file fstat
    // looked at.
    bool ok = ::fstat(fd, &info) == 0 &&
              ((info.st_mode & kGroupAndOthers) == 0 || ::fchmod(fd, info.st_mode & 07777 & ~kGroupAndOthers) == 0);
    if (!ok && why) *why = lastError();
    ::close(fd);
    return ok;
}

Status<> restrictToOwner(const std::filesystem::path& path, bool inside) {
    std::string unchanged;
    auto note = [&](const std::filesystem::path& what, const std::error_code& code) {
        if (unchanged.empty()) unchanged = "cannot keep " + what.string() + " to its owner: " + code.message();
    };
    std::error_code code;
    const auto status = std::filesystem::symlink_status(path, code);
    if (code || status.type() == std::filesystem::file_type::not_found) return {};
    if (!dropOthersAccess(path, code)) note(path, code);
    if (inside && status.type() == std::filesystem::file_type::directory) {
        // Links to folders are not entered: what lies behind them is not ours.
        std::filesystem::recursive_directory_iterator walk(path, code);
        // increment(code) ends the walk at the first error, noted once against the top folder;
        // entries already visited keep their change.
        for (const std::filesystem::recursive_directory_iterator end; !code && walk != end; walk.increment(code)) {
            std::error_code one;
            if (!dropOthersAccess(walk->path(), one)) note(walk->path(), one);
        }
        if (code) note(path, code);
    }
    if (!unchanged.empty()) return Failure{unchanged};
    return {};
}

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

// The order keeps `path` whole: write and fsync the temporary, close it, rename, then sync the
// folder. Any failure before the rename unlinks the temporary.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code* why) {
    if (path.filename().empty()) return fail(path, std::make_error_code(std::errc::invalid_argument), why);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code code;
    if (!makePrivateFolders(folder, &code)) return fail(path, code, why);

    // Same folder so the rename stays on one file system and is atomic. E.g. for conf/a.json the
    // pattern is conf/.a.json.tmp-XXXXXX.
    std::string temporary = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    // mkostemp creates the file exclusively with mode 0600 and writes the chosen name into
    // `temporary` in place.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fail(path, lastError(), why);

    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!written) code = lastError();
    // A close error still fails a write that otherwise succeeded; an earlier error keeps its own
    // code.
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

std::size_t removeStaleTemporaryFiles(const std::filesystem::path& path, std::chrono::seconds age) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = "." + path.filename().string() + ".tmp-";
    const auto now = std::filesystem::file_time_type::clock::now();
    std::size_t removed = 0;
    std::error_code code;
    for (std::filesystem::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        // For a.json, ".a.json.tmp-Ab3dEf" matches, while "a.json" or ".a.json.tmp-Ab3dEf.bak" are
        // skipped by the size and prefix test below.
        const std::string name = it->path().filename().string();
        // mkostemp's six characters after the prefix, nothing else.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code entry;
        if (!it->is_regular_file(entry) || entry) continue;
        const auto changed = it->last_write_time(entry);
        // E.g. with age 3600 s, a file changed ten minutes ago stays.
        if (entry || now - changed < age) continue;
        if (std::filesystem::remove(it->path(), entry) && !entry) ++removed;
    }
    return removed;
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
    // st_size only sizes the reserve; the loop reads until end of file, so a file that changes
    // size meanwhile still reads whole.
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

// Device and inode tell files apart, so a file replaced by rename gets a new stamp even with equal
// size and time. E.g. "2049:1311|512|100.5".
std::string fileStamp(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + "|" + std::to_string(info.st_size) + "|" +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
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
        // Any other error ends the search, since another name would not help.
        if (errno != EEXIST) {
            return Failure{"cannot move " + path.string() + " aside: " + lastError().message()};
        }
    }
    return Failure{"cannot move " + path.string() + " aside: every spare name is taken"};
}

} // namespace vk
