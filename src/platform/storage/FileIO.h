#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/Result.h"

namespace vk {

// Replaces `path` with `bytes` so that a reader (or a crash) sees either the
// whole old file or the whole new one: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary file is renamed
// over `path`. Missing parent folders are created, open to their owner only
// (0700). The new file is readable by its owner only. On failure nothing at `path` changes, no temporary file
// is left behind, the reason lands in `why` (when given) and false returns.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::error_code* why = nullptr);

// A write past the process's file-size limit (ulimit -f) fails with EFBIG,
// and is reported and undone as any failed write is, instead of the system
// ending the process (SIGXFSZ). Called once at start, before anything is
// written; it holds for every thread.
void failWritesBeyondTheFileSizeLimit();

// Removes the temporary files that writeFileAtomically leaves beside `path`
// when the program is stopped half-way through a write (".NAME.tmp-XXXXXX"),
// those last changed at least `age` ago: a younger one may be the write of
// another program in progress. Gives how many went.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& path, std::chrono::seconds age);

// Makes `folder` and each missing folder above it, each new one open to its
// owner only (0700); folders that exist keep their mode. False when one
// cannot be made, with the reason in `why` (when given).
bool makePrivateFolders(const std::filesystem::path& folder, std::error_code* why = nullptr);

// Makes `path` a file that only its owner may read or write: created empty
// with mode 0600 when missing; an existing file loses every access of group
// and others. A link is not followed. False when it cannot be made so.
bool makePrivateFile(const std::filesystem::path& path, std::error_code* why = nullptr);

// Takes every access of group and others from `path` and, when it is a
// folder and `inside` is set, from all the folders and files in it, so 0755
// folders become 0700 and 0644 files 0600; the owner's own bits stay. Links
// are neither followed nor changed; a missing path is no failure. The
// failure names what could not be changed; the rest is still done.
Status<> restrictToOwner(const std::filesystem::path& path, bool inside = true);

// Writes all of `bytes` to the open file `fd`, through short writes and
// interruptions. False on an error, with errno telling which.
bool writeAll(int fd, std::string_view bytes);

// The whole content of a regular file, or nothing when it is missing,
// not a regular file, or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Tells one state of a file from another: the file's identity, size and
// last change (to the nanosecond) as text, the same for two looks only while
// nobody replaced, wrote or touched the file in between. Empty when there is
// no file at `path`.
std::string fileStamp(const std::filesystem::path& path);

// Moves a file that cannot be read out of the way, keeping it for
// inspection: to `path` + `suffix`, or when that name is taken to
// `path` + `suffix` + ".1", ".2", ... An earlier copy is never overwritten.
// Gives the new name.
Result<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& suffix = ".unreadable");

} // namespace vk
