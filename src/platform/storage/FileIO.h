#pragma once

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
// over `path`. Missing parent folders are created. The new file is readable
// by its owner only. On failure nothing at `path` changes, no temporary file
// is left behind, the reason lands in `why` (when given) and false returns.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::error_code* why = nullptr);

// Writes all of `bytes` to the open file `fd`, through short writes and
// interruptions. False on an error, with errno telling which.
bool writeAll(int fd, std::string_view bytes);

// The whole content of a regular file, or nothing when it is missing,
// not a regular file, or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Moves a file that cannot be read out of the way, keeping it for
// inspection: to `path` + `suffix`, or when that name is taken to
// `path` + `suffix` + ".1", ".2", ... An earlier copy is never overwritten.
// Gives the new name.
Result<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& suffix = ".unreadable");

} // namespace vk
