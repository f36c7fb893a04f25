#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/core/Result.h"

namespace vk {

// Where the app keeps its files: one data root holding
//   Documents/  Caches/  Photos/  Preferences.json  AddressBook.vcf
// Folders are created when they are asked for, open to their owner only.
class AppPaths {
public:
    explicit AppPaths(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path documents() const;
    std::filesystem::path caches() const;
    std::filesystem::path photos() const;
    std::filesystem::path preferencesFile() const;
    std::filesystem::path addressBookFile() const;

    // Whether the root is a folder the app can write in (made when missing):
    // checked at start, since without one nothing would be saved. The
    // failure names the folder.
    Status<> checkWritable() const;

    // Takes every access of group and others from the root, from the app's
    // folders in it and everything they hold, and from the app's files at
    // the root (moved-aside copies included): done at start, so that stores
    // an earlier version made open to others become owner-only. Other
    // things that sit in the root are left alone. The failure names what
    // could not be changed; the rest is still done.
    Status<> keepPrivate() const;

    // The process-wide paths. Until something is installed they come from
    // the configured root when there is one, else from defaultRoot().
    // Thread-safe.
    static AppPaths current();
    static void install(std::filesystem::path root);
    // Forgets the installed root; the next current() chooses it again.
    static void reset();
    // The root the app chose at start (nothing: the default one). It counts
    // from the next choice: after reset(), or when nothing was installed yet.
    static void configure(std::optional<std::filesystem::path> root);
    // A root as a person writes it: "~" and "~/…" start at the home folder,
    // a relative path is taken from `base` (the folder of the file that
    // names it).
    static std::filesystem::path resolve(std::string_view text, const std::filesystem::path& base);

    // $XDG_DATA_HOME/velkor, else ~/.local/share/velkor.
    static std::filesystem::path defaultRoot();

private:
    std::filesystem::path folder(const char* name) const;

    std::filesystem::path root_;
};

} // namespace vk
