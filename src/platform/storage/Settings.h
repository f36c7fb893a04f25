#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/SettingsError.h"

namespace vk {

// A settings file: one JSON file of nested objects, named with
// `--settings PATH` or the environment variable VELKOR_SETTINGS. Keys are
// dotted paths ("group.name"). Which keys there are, and which of them must
// be there, is the app's business: it passes its check to loadOrExit().
//
// Each getter comes twice. The plain one fails loudly: on a missing or
// ill-typed key it prints a message naming the file and the key to stderr
// and ends the process with exit code 2. The try… one returns the error.
// Errors name the key and what was wanted, never the value found.
class Settings {
public:
    Settings(nlohmann::json document, std::filesystem::path source);

    const std::filesystem::path& source() const { return source_; }

    std::string text(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    std::int64_t integer(std::string_view key, std::int64_t min, std::int64_t max) const;
    double number(std::string_view key) const;
    bool flag(std::string_view key) const;
    std::vector<std::string> texts(std::string_view key) const;
    // A text that must be one of `options`.
    std::string choice(std::string_view key, std::initializer_list<std::string_view> options) const;
    // Absent or null gives nothing; any other kind than text is an error.
    std::optional<std::string> optionalText(std::string_view key) const;
    // Absent or null gives nothing; anything but true or false is an error.
    std::optional<bool> optionalFlag(std::string_view key) const;

    SettingsResult<std::string> tryText(std::string_view key) const;
    SettingsResult<std::int64_t> tryInteger(std::string_view key) const;
    SettingsResult<std::int64_t> tryInteger(std::string_view key, std::int64_t min, std::int64_t max) const;
    SettingsResult<double> tryNumber(std::string_view key) const;
    SettingsResult<double> tryNumber(std::string_view key, double min, double max) const;
    // A bare host name or address ("api.example", "10.0.0.1", "[::1]"): no
    // scheme, port, path, query or user, which would end up in every address.
    SettingsResult<std::string> tryHost(std::string_view key) const;
    // A host with an optional port ("127.0.0.1:10080", "[::1]:80"), or an
    // http or https address of one ("http://h.example:8080/").
    SettingsResult<std::string> tryHostAndPort(std::string_view key) const;
    SettingsResult<bool> tryFlag(std::string_view key) const;
    SettingsResult<std::vector<std::string>> tryTexts(std::string_view key) const;
    SettingsResult<std::string> tryChoice(std::string_view key,
                                          std::initializer_list<std::string_view> options) const;
    SettingsResult<std::optional<std::string>> tryOptionalText(std::string_view key) const;
    SettingsResult<std::optional<bool>> tryOptionalFlag(std::string_view key) const;

    // What a loaded file must hold to be used: the first problem, or nothing.
    using Check = std::function<std::optional<SettingsError>(const Settings&)>;

    // Reads and parses a settings file.
    static SettingsResult<std::shared_ptr<const Settings>> load(const std::filesystem::path& file);
    // The settings file named by `--settings PATH` (or `--settings=PATH`),
    // else by VELKOR_SETTINGS.
    static SettingsResult<std::filesystem::path> locate(int argc, const char* const argv[]);
    // Start-up: locate, load, check (when a check is given) and install the
    // settings; on any failure exitWith() it.
    static std::shared_ptr<const Settings> loadOrExit(int argc, const char* const argv[], const Check& check = {});
    // Prints the error to stderr and ends the process with exit code 2.
    [[noreturn]] static void exitWith(const SettingsError& error);

    // The process-wide settings; exits with code 2 when none are installed.
    static std::shared_ptr<const Settings> current();
    // The installed settings, or null.
    static std::shared_ptr<const Settings> installed();
    // Replaces the process-wide settings (null removes them). Tests install
    // a document of their own.
    static void install(std::shared_ptr<const Settings> settings);
    static void install(nlohmann::json document, std::filesystem::path source = "test-settings.json");
    static void install(std::nullptr_t) { install(std::shared_ptr<const Settings>()); }

private:
    // The value at `key`; null when it is missing, an error when the path
    // runs through something other than an object.
    SettingsResult<const nlohmann::json*> find(std::string_view key) const;
    // As find(), but a missing key is an error.
    SettingsResult<const nlohmann::json*> require(std::string_view key) const;
    SettingsError error(std::string_view key, const std::string& problem,
                        SettingsError::Kind kind = SettingsError::Kind::Invalid) const;

    nlohmann::json document_;
    std::filesystem::path source_;
};

} // namespace vk
