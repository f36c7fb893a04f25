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
    enum class Kind {
        File,      // no settings file, or one that cannot be read or parsed
        Missing,   // the key is absent
        WrongType, // the key, or an object on its path, holds another kind of value
        Invalid,   // the right kind of value, but one the reader refuses
    };

    std::filesystem::path file; // empty when no settings file was given
    std::string key;            // dotted key; empty for the file as a whole
    std::string message;
    Kind kind = Kind::Invalid;
};

// A setting's value or the reason there is none.
template <class T>
using SettingsResult = Result<T, SettingsError>;

} // namespace vk
