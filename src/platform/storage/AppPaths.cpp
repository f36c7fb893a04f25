/*
 * Chooses and prepares the app's data folder. The process-wide root is chosen lazily by current()
 * under one mutex: an installed root wins, else the configured one, else defaultRoot(). Each
 * AppPaths then creates its folders when asked, checks that the root can be written and restricts
 * the app's stores to their owner.
 */
#include "platform/storage/AppPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/storage/FileIO.h"

namespace vk {

namespace {

// Guards both roots below; each static member takes it.
std::mutex installedMutex;
std::optional<std::filesystem::path> installedRoot;
std::optional<std::filesystem::path> configuredRoot;

constexpr const char* kDocuments = "Documents";
constexpr const char* kCaches = "Caches";
constexpr const char* kPhotos = "Photos";
constexpr const char* kPreferences = "Preferences.json";
constexpr const char* kAddressBook = "AddressBook.vcf";

// A folder that cannot be made is only logged; the caller still gets its path.
void makeFolder(const std::filesystem::path& path) {
    std::error_code code;
    if (!makePrivateFolders(path, &code)) log::warning("cannot create " + path.string() + ": " + code.message());
}

// HOME when set and not empty, else the user's entry in the password database, else the temporary
// folder.
std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return std::filesystem::temp_directory_path();
}

} // namespace

AppPaths::AppPaths(std::filesystem::path root) : root_(std::move(root)) {}

// Each call asks for the folder to be made, so one removed while the app runs is made again on the
// next request.
std::filesystem::path AppPaths::folder(const char* name) const {
    std::filesystem::path path = root_ / name;
    makeFolder(path);
    return path;
}

std::filesystem::path AppPaths::documents() const { return folder(kDocuments); }
std::filesystem::path AppPaths::caches() const { return folder(kCaches); }
std::filesystem::path AppPaths::photos() const { return folder(kPhotos); }

std::filesystem::path AppPaths::preferencesFile() const {
    makeFolder(root_);
    return root_ / kPreferences;
}

std::filesystem::path AppPaths::addressBookFile() const {
    makeFolder(root_);
    return root_ / kAddressBook;
}

Status<> AppPaths::checkWritable() const {
    auto failure = [&](const std::string& why) {
        return Failure{"the data folder \"" + root_.string() + "\" " + why};
    };
    std::error_code code;
    // Its own error is not checked: status() below overwrites the code and reports a root that is
    // still missing or unreachable.
    makePrivateFolders(root_, &code);
    auto status = std::filesystem::status(root_, code);
    if (code) return failure("cannot be made: " + code.message());
    if (!std::filesystem::is_directory(status)) return failure("is not a folder");
    // Writing is the only sure test: permissions, read-only mounts and a
    // full disk all show here.
    std::string probe = (root_ / ".write-check-XXXXXX").string();
    // mkstemp replaces the six X's with a unique name and creates the file, so no existing file is
    // touched.
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return failure("cannot be written: " + std::string(std::strerror(errno)));
    const bool written = ::write(fd, "ok", 2) == 2;
    // Saved before close and unlink, which may change errno.
    const int savedErrno = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written) return failure("cannot be written: " + std::string(std::strerror(savedErrno)));
    return {};
}

Status<> AppPaths::keepPrivate() const {
    std::optional<Failure> first;
    auto keep = [&](const std::filesystem::path& path, bool inside) {
        // Only the first failure is kept; later paths are still changed.
        if (auto done = restrictToOwner(path, inside); !done && !first) first = done.error();
    };
    keep(root_, false);
    // The root goes without its contents (inside false); these three folders go with everything in
    // them.
    for (const char* folder : {kDocuments, kCaches, kPhotos}) keep(root_ / folder, true);
    std::error_code code;
    // A root that cannot be listed ends the loop quietly; the prefix test also catches copies such
    // as "Preferences.json.bak".
    for (std::filesystem::directory_iterator entry(root_, code), end; !code && entry != end; entry.increment(code)) {
        const std::string name = entry->path().filename().string();
        for (const char* file : {kPreferences, kAddressBook})
            if (name.rfind(file, 0) == 0) keep(entry->path(), false);
    }
    if (first) return *first;
    return {};
}

AppPaths AppPaths::current() {
    std::lock_guard lock(installedMutex);
    // The configured root counts only while nothing is installed; once chosen, the root stays
    // until reset().
    if (!installedRoot) {
        installedRoot = configuredRoot ? *configuredRoot : defaultRoot();
    }
    return AppPaths(*installedRoot);
}

void AppPaths::install(std::filesystem::path root) {
    std::lock_guard lock(installedMutex);
    installedRoot = std::move(root);
}

void AppPaths::reset() {
    std::lock_guard lock(installedMutex);
    installedRoot.reset();
}

void AppPaths::configure(std::optional<std::filesystem::path> root) {
    std::lock_guard lock(installedMutex);
    configuredRoot = std::move(root);
}

std::filesystem::path AppPaths::resolve(std::string_view text, const std::filesystem::path& base) {
    // Only "~" and "~/..." start at the home folder; any other text is a path, joined onto base
    // when relative, e.g. "../data" with base "/etc/app" gives "/etc/data" after normalising.
    if (text == "~") return homeFolder();
    if (text.starts_with("~/")) return homeFolder() / text.substr(2);
    std::filesystem::path path(text);
    if (path.is_relative()) path = base / path;
    return path.lexically_normal();
}

std::filesystem::path AppPaths::defaultRoot() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::filesystem::path(data) / "velkor";
    // Also reached when XDG_DATA_HOME is set but empty.
    return homeFolder() / ".local" / "share" / "velkor";
}

} // namespace vk
