#include "platform/storage/AppPaths.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/storage/SettingKeys.h"
#include "platform/storage/Settings.h"

namespace vk {

namespace {

std::mutex installedMutex;
std::optional<std::filesystem::path> installedRoot;

void makeFolder(const std::filesystem::path& path) {
    std::error_code code;
    std::filesystem::create_directories(path, code);
    if (code) log::warning("cannot create " + path.string() + ": " + code.message());
}

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return std::filesystem::temp_directory_path();
}

// A configured root: "~/" means the home folder, and a relative path is
// taken from the folder of the settings file.
std::filesystem::path configuredRoot(const Settings& settings, const std::string& text) {
    if (text == "~") return homeFolder();
    if (text.rfind("~/", 0) == 0) return homeFolder() / text.substr(2);
    std::filesystem::path path(text);
    if (path.is_relative()) path = settings.source().parent_path() / path;
    return path.lexically_normal();
}

} // namespace

AppPaths::AppPaths(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path AppPaths::folder(const char* name) const {
    std::filesystem::path path = root_ / name;
    makeFolder(path);
    return path;
}

std::filesystem::path AppPaths::documents() const { return folder("Documents"); }
std::filesystem::path AppPaths::caches() const { return folder("Caches"); }
std::filesystem::path AppPaths::photos() const { return folder("Photos"); }

std::filesystem::path AppPaths::preferencesFile() const {
    makeFolder(root_);
    return root_ / "Preferences.json";
}

std::filesystem::path AppPaths::addressBookFile() const {
    makeFolder(root_);
    return root_ / "AddressBook.vcf";
}

AppPaths AppPaths::current() {
    std::lock_guard lock(installedMutex);
    if (!installedRoot) {
        installedRoot = defaultRoot();
        if (auto settings = Settings::installed()) {
            if (auto text = settings->optionalText(setting::dataRoot); text && !text->empty())
                installedRoot = configuredRoot(*settings, *text);
        }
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

std::filesystem::path AppPaths::defaultRoot() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::filesystem::path(data) / "velkor";
    return homeFolder() / ".local" / "share" / "velkor";
}

} // namespace vk
