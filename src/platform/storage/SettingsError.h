#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Result.h"

namespace vk {

// Why a setting could not be had. `message` is the whole sentence, naming
// the file and the key; it never quotes a setting's value.
struct SettingsError {
    std::filesystem::path file; // empty when no settings file was given
    std::string key;            // dotted key; empty for the file as a whole
    std::string message;
};

// A setting's value or the reason there is none.
template <class T>
using SettingsResult = Result<T, SettingsError>;

} // namespace vk
