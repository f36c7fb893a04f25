/*
 * Reads the app's settings from one JSON file and answers typed questions about dotted keys.
 * locate() takes the path from the command line or the environment, and load() checks the file and
 * parses it into a Settings. loadOrExit() runs those two steps and the app's check, then
 * install()s the result as the process-wide settings that current() hands out. Every getter goes
 * find() → require() → a type check → an optional range or form check. The plain getters wrap the
 * try versions through orExit, which ends the process with code 2 on the first error. Messages are
 * built by error() and fileError(), so they name the file and the key and describe only the kind
 * of value found.
 */
#include "platform/storage/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/storage/FileIO.h"

namespace vk {

namespace {

// Read by locate() only after no --settings argument was found.
constexpr const char* environmentVariable = "VELKOR_SETTINGS";
// Appended to the messages for a missing file, no file given, or settings never installed.
constexpr const char* howToGiveOne =
    "start with --settings PATH or set VELKOR_SETTINGS (settings.sample.json shows every key)";

// Guards installedSettings. Readers get their own shared_ptr copy, so a later install() does not
// pull settings away from code still using them.
std::mutex installedSettingsMutex;
std::shared_ptr<const Settings> installedSettings;

constexpr auto kFile = SettingsError::Kind::File;
constexpr auto kMissing = SettingsError::Kind::Missing;
constexpr auto kWrongType = SettingsError::Kind::WrongType;

// No escaping is done: key a.b becomes "a.b" with the quotes.
std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string fileError(const std::filesystem::path& file, const std::string& problem) {
    return "settings file " + inQuotes(file.string()) + ": " + problem;
}

// Names the JSON kind in words for error messages, never the value. Signed and unsigned integers
// both read "a whole number", and any type not listed falls to the default.
std::string kindOf(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "text";
    case nlohmann::json::value_t::boolean: return "true or false";
    case nlohmann::json::value_t::number_float: return "a number with a fraction";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "a whole number";
    default: return "binary data";
    }
}

// nlohmann's parse messages quote the text last read, which may be part of
// a secret: keep the position and the complaint, drop the quote.
std::string parseProblem(const nlohmann::json::parse_error& failure) {
    std::string message = failure.what();
    // rfind at position 0 is a starts-with test; the prefix is cut only when it leads the message
    // and a "] " follows.
    if (auto end = message.find("] "); message.rfind("[json.exception", 0) == 0 && end != std::string::npos)
        message.erase(0, end + 2);
    const std::string marker = "; last read: '";
    if (auto start = message.find(marker); start != std::string::npos) {
        auto stop = message.find("'; expected", start + marker.size());
        // With no "expected" part after the quote, everything from the marker to the end is
        // dropped.
        if (stop == std::string::npos) {
            message.erase(start);
        } else {
            // stop points at the closing quote, so stop + 1 keeps the "; expected" that follows
            // it.
            message.erase(start, stop + 1 - start);
        }
    }
    return "broken JSON (" + message + ")";
}

// For the options {"a", "b"} this gives "a", "b", with each name quoted and commas between them.
std::string describeOptions(std::initializer_list<std::string_view> options) {
    std::string list;
    for (auto option : options) {
        if (!list.empty()) list += ", ";
        list += inQuotes(option);
    }
    return list;
}

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// A host name, an IPv4 address or a bracketed IPv6 address.
bool isBareHost(std::string_view host) {
    // 253 is the longest text accepted. A bracketed form needs at least one character between the
    // brackets.
    if (host.empty() || host.size() > 253) return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        for (char c : host.substr(1, host.size() - 2)) {
            const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex && c != ':' && c != '.') return false;
        }
        return true;
    }
    for (char c : host)
        if (!isHostCharacter(c)) return false;
    // Any mix of letters, digits, '-', '.' and '_' passes, as long as it does not start with '.'
    // or '-'.
    return host.front() != '.' && host.front() != '-';
}

bool isPort(std::string_view text) {
    // At most five digits keeps port within int (99999 at most) before the range test. "0" and
    // "65536" are refused, while "0080" reads as 80.
    if (text.empty() || text.size() > 5) return false;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        port = port * 10 + (c - '0');
    }
    return port >= 1 && port <= 65535;
}

} // namespace

// Nothing is checked here. load() makes sure the top level is an object, but install(json) does
// not, so find() reports a non-object top level as an error.
Settings::Settings(nlohmann::json document, std::filesystem::path source)
    : document_(std::move(document)), source_(std::move(source)) {}

SettingsError Settings::error(std::string_view key, const std::string& problem, SettingsError::Kind kind) const {
    return {source_, std::string(key), fileError(source_, "key " + inQuotes(key) + " " + problem), kind};
}

// Walks the document one segment at a time. For "a.b.c" it looks up "a", then "b" (start = 2),
// then "c" (start = 4). If a.b holds 5, the check at start = 4 names key.substr(0, 3), giving the
// message "a.b" is a whole number, not an object.
SettingsResult<const nlohmann::json*> Settings::find(std::string_view key) const {
    const nlohmann::json* node = &document_;
    size_t start = 0;
    while (true) {
        if (!node->is_object()) {
            std::string where = start == 0 ? "the top level" : inQuotes(key.substr(0, start - 1));
            return error(key, "cannot be found: " + where + " is " + kindOf(*node) + ", not an object", kWrongType);
        }
        auto dot = key.find('.', start);
        auto name = key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        auto it = node->find(std::string(name));
        // A segment that is absent, at any depth, gives null rather than an error. The cast makes
        // the null pointer the result's value.
        if (it == node->end()) return static_cast<const nlohmann::json*>(nullptr);
        node = &*it;
        if (dot == std::string_view::npos) return node;
        start = dot + 1;
    }
}

SettingsResult<const nlohmann::json*> Settings::require(std::string_view key) const {
    auto found = find(key);
    // Only a null value is turned into Missing; path errors from find() pass through unchanged.
    if (found && !found.value()) return error(key, "is missing", kMissing);
    return found;
}

SettingsResult<std::string> Settings::tryText(std::string_view key) const {
    auto found = require(key);
    if (!found) return found.error();
    const auto& value = *found.value();
    if (!value.is_string()) return error(key, "must be text, not " + kindOf(value), kWrongType);
    return value.get<std::string>();
}

SettingsResult<std::int64_t> Settings::tryInteger(std::string_view key) const {
    auto found = require(key);
    if (!found) return found.error();
    const auto& value = *found.value();
    // nlohmann's is_number_integer is true for unsigned values as well, so this branch takes only
    // values stored as signed.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto big = value.get<std::uint64_t>();
        // Values parsed without a sign are stored unsigned. Anything above INT64_MAX, such as
        // 9223372036854775808, is refused as too large with kind Invalid.
        if (big <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(big);
        return error(key, "is too large");
    }
    // A value written with a fraction, 3.0 included, is a float to the parser and is refused here.
    return error(key, "must be a whole number, not " + kindOf(value), kWrongType);
}

SettingsResult<std::int64_t> Settings::tryInteger(std::string_view key, std::int64_t min, std::int64_t max) const {
    auto result = tryInteger(key);
    // Both bounds are inclusive.
    if (result && (result.value() < min || result.value() > max))
        return error(key, "must lie between " + std::to_string(min) + " and " + std::to_string(max));
    return result;
}

SettingsResult<double> Settings::tryNumber(std::string_view key) const {
    auto found = require(key);
    if (!found) return found.error();
    const auto& value = *found.value();
    // Whole numbers are accepted as well and converted to double.
    if (!value.is_number()) return error(key, "must be a number, not " + kindOf(value), kWrongType);
    return value.get<double>();
}

SettingsResult<double> Settings::tryNumber(std::string_view key, double min, double max) const {
    auto result = tryNumber(key);
    // Written as a negated "inside" test, so any value that fails either comparison is refused.
    // The bounds are printed as whole numbers cut toward zero, so 0.5 and 2.5 show as 0 and 2.
    if (result && !(result.value() >= min && result.value() <= max))
        return error(key, "must lie between " + std::to_string(static_cast<std::int64_t>(min)) + " and " +
                              std::to_string(static_cast<std::int64_t>(max)));
    return result;
}

SettingsResult<std::string> Settings::tryHost(std::string_view key) const {
    auto text = tryText(key);
    if (text && !isBareHost(text.value()))
        return error(key, "must be a bare host name or address, without scheme, port, path or query");
    return text;
}

SettingsResult<std::string> Settings::tryHostAndPort(std::string_view key) const {
    auto text = tryText(key);
    if (!text) return text;
    std::string_view rest = text.value();
    for (std::string_view scheme : {"http://", "https://"}) {
        if (rest.starts_with(scheme)) {
            rest.remove_prefix(scheme.size());
            // A trailing slash is dropped only after a scheme; "host/" without a scheme fails the
            // host check.
            if (rest.ends_with('/')) rest.remove_suffix(1);
            break;
        }
    }
    std::string_view host = rest;
    const size_t colon = rest.rfind(':');
    const size_t bracket = rest.rfind(']');
    // A colon counts as a port separator only after the last ']'. For "[::1]:80" the colon at 5
    // follows the bracket at 4, so the port is 80. For "[::1]" the last colon, at 3, lies inside
    // the brackets.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = rest.substr(0, colon);
        // A trailing colon with nothing after it ("host:") fails here.
        if (!isPort(rest.substr(colon + 1))) return error(key, "must name a port between 1 and 65535 after \":\"");
    }
    if (!isBareHost(host)) return error(key, "must be a host with an optional port (\"host:port\")");
    return text;
}

SettingsResult<bool> Settings::tryFlag(std::string_view key) const {
    auto found = require(key);
    if (!found) return found.error();
    const auto& value = *found.value();
    if (!value.is_boolean()) return error(key, "must be true or false, not " + kindOf(value), kWrongType);
    return value.get<bool>();
}

SettingsResult<std::vector<std::string>> Settings::tryTexts(std::string_view key) const {
    auto found = require(key);
    if (!found) return found.error();
    const auto& value = *found.value();
    if (!value.is_array()) return error(key, "must be an array of texts, not " + kindOf(value), kWrongType);
    std::vector<std::string> texts;
    // An empty array gives an empty list. The error names the index of the first element that is
    // not text.
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string())
            return error(key, "must be an array of texts, but element " + std::to_string(i) + " is " +
                                  kindOf(value[i]),
                         kWrongType);
        texts.push_back(value[i].get<std::string>());
    }
    return texts;
}

SettingsResult<std::string> Settings::tryChoice(std::string_view key,
                                                std::initializer_list<std::string_view> options) const {
    auto text = tryText(key);
    if (!text) return text;
    // Comparison is exact and case-sensitive; an empty option list refuses every value.
    for (auto option : options) {
        if (text.value() == option) return text;
    }
    return error(key, "must be one of " + describeOptions(options));
}

SettingsResult<std::optional<std::string>> Settings::tryOptionalText(std::string_view key) const {
    // find() rather than require(): an absent key gives nothing, but a path through a non-object
    // is still an error.
    auto found = find(key);
    if (!found) return found.error();
    // An explicit null is treated the same as an absent key.
    if (!found.value() || found.value()->is_null()) return std::optional<std::string>();
    const auto& value = *found.value();
    if (!value.is_string()) return error(key, "must be text, not " + kindOf(value), kWrongType);
    return std::optional<std::string>(value.get<std::string>());
}

SettingsResult<std::optional<bool>> Settings::tryOptionalFlag(std::string_view key) const {
    auto found = find(key);
    if (!found) return found.error();
    if (!found.value() || found.value()->is_null()) return std::optional<bool>();
    const auto& value = *found.value();
    if (!value.is_boolean()) return error(key, "must be true or false, not " + kindOf(value), kWrongType);
    return std::optional<bool>(value.get<bool>());
}

namespace {
template <class T>
T orExit(SettingsResult<T> result) {
    // exitWith() does not return, so value() is reached only on success.
    if (!result) Settings::exitWith(result.error());
    return std::move(result).value();
}
} // namespace

// Each plain getter is its try version passed through orExit, which stops the process on the first
// error.
std::string Settings::text(std::string_view key) const { return orExit(tryText(key)); }
std::int64_t Settings::integer(std::string_view key) const { return orExit(tryInteger(key)); }
std::int64_t Settings::integer(std::string_view key, std::int64_t min, std::int64_t max) const {
    return orExit(tryInteger(key, min, max));
}
double Settings::number(std::string_view key) const { return orExit(tryNumber(key)); }
bool Settings::flag(std::string_view key) const { return orExit(tryFlag(key)); }
std::vector<std::string> Settings::texts(std::string_view key) const { return orExit(tryTexts(key)); }
std::string Settings::choice(std::string_view key, std::initializer_list<std::string_view> options) const {
    return orExit(tryChoice(key, options));
}
std::optional<std::string> Settings::optionalText(std::string_view key) const {
    return orExit(tryOptionalText(key));
}
std::optional<bool> Settings::optionalFlag(std::string_view key) const { return orExit(tryOptionalFlag(key)); }

SettingsResult<std::shared_ptr<const Settings>> Settings::load(const std::filesystem::path& file) {
    auto failure = [&](const std::string& problem) {
        return SettingsError{file, "", fileError(file, problem), kFile};
    };
    std::error_code code;
    // The error_code overload does not throw. If the status cannot be read, exists() is false, so
    // the message says the file does not exist.
    auto status = std::filesystem::status(file, code);
    if (!std::filesystem::exists(status)) return failure("does not exist; " + std::string(howToGiveOne));
    // Directories and other special files are refused before any read.
    if (!std::filesystem::is_regular_file(status)) return failure("is not a regular file");
    auto content = readFile(file);
    if (!content) return failure("cannot be read");
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(*content);
    } catch (const nlohmann::json::parse_error& e) {
        return failure(parseProblem(e));
    }
    // The top level must be an object, because find() starts each lookup there.
    if (!document.is_object()) return failure("must hold a JSON object, not " + kindOf(document));
    return std::make_shared<const Settings>(std::move(document), file);
}

SettingsResult<std::filesystem::path> Settings::locate(int argc, const char* const argv[]) {
    const std::string_view flag = "--settings";
    // The first --settings wins. The scan also stops at a null argv entry.
    for (int i = 1; i < argc && argv[i]; ++i) {
        std::string_view argument = argv[i];
        if (argument == flag) {
            // A bare --settings as the last argument, or followed by an empty argument, is an
            // error; the environment variable is not consulted then.
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1])
                return SettingsError{"", "", "--settings needs the path of a settings file", kFile};
            return std::filesystem::path(argv[i + 1]);
        }
        if (argument.starts_with("--settings=")) {
            // flag.size() + 1 skips "--settings=" including the '='.
            auto path = argument.substr(flag.size() + 1);
            if (path.empty()) return SettingsError{"", "", "--settings needs the path of a settings file", kFile};
            return std::filesystem::path(path);
        }
    }
    // The command line takes precedence over the environment, and an empty variable counts as
    // unset.
    if (const char* path = std::getenv(environmentVariable); path && *path) return std::filesystem::path(path);
    return SettingsError{"", "", std::string("no settings file given: ") + howToGiveOne, kFile};
}

std::shared_ptr<const Settings> Settings::loadOrExit(int argc, const char* const argv[], const Check& check) {
    auto file = locate(argc, argv);
    if (!file) exitWith(file.error());
    auto settings = load(file.value());
    if (!settings) exitWith(settings.error());
    if (check) {
        // install() comes only after the check passes, so current() never hands out settings that
        // failed it.
        if (auto problem = check(*settings.value())) exitWith(*problem);
    }
    install(settings.value());
    return settings.value();
}

void Settings::exitWith(const SettingsError& error) {
    log::error(error.message);
    // Written to stderr as well as the log, and flushed, because std::exit follows straight after.
    std::fprintf(stderr, "velkor: %s\n", error.message.c_str());
    std::fflush(stderr);
    std::exit(2);
}

std::shared_ptr<const Settings> Settings::current() {
    auto settings = installed();
    // Unlike installed(), this never returns null.
    if (!settings) exitWith({"", "", std::string("settings were not loaded: ") + howToGiveOne, kFile});
    return settings;
}

std::shared_ptr<const Settings> Settings::installed() {
    std::lock_guard lock(installedSettingsMutex);
    return installedSettings;
}

void Settings::install(std::shared_ptr<const Settings> settings) {
    std::lock_guard lock(installedSettingsMutex);
    // Holders of the earlier pointer keep their copy; null clears the process-wide settings.
    installedSettings = std::move(settings);
}

void Settings::install(nlohmann::json document, std::filesystem::path source) {
    install(std::make_shared<const Settings>(std::move(document), std::move(source)));
}

} // namespace vk
