#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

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
class SettingsResult {
public:
    SettingsResult(T value) : value_(std::move(value)) {}
    SettingsResult(SettingsError error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    // Only when !ok().
    const SettingsError& error() const { return error_; }

private:
    std::optional<T> value_;
    SettingsError error_;
};

} // namespace vk
