#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace vk {

// Small typed values kept across launches in one JSON file (normally
// AppPaths' Preferences.json). Each value remembers its kind, so data and
// text stay apart. Every change is written to the file at once, atomically;
// changes made while another thread writes go into that thread's next
// write. Thread-safe; readers never wait for the disk.
class UserDefaults {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Value = std::variant<bool, std::int64_t, double, std::string, Bytes, nlohmann::json>;

    // Reads `file`; a missing or unreadable file starts empty. A file that
    // holds a value of the wrong kind (or an entry that is no value) is
    // moved aside as it is, like an unreadable one, and the values that did
    // read are kept and written back.
    explicit UserDefaults(std::filesystem::path file);

    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, std::int64_t value);
    void setDouble(const std::string& key, double value);
    void setText(const std::string& key, const std::string& value);
    void setData(const std::string& key, const Bytes& value);
    void setJson(const std::string& key, const nlohmann::json& value);
    void set(const std::string& key, const Value& value);
    void remove(const std::string& key);

    // Each getter gives nothing when the key is absent or holds another kind
    // (doubleValue also reads an integer).
    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<std::int64_t> integerValue(const std::string& key) const;
    std::optional<double> doubleValue(const std::string& key) const;
    std::optional<std::string> textValue(const std::string& key) const;
    std::optional<Bytes> dataValue(const std::string& key) const;
    std::optional<nlohmann::json> jsonValue(const std::string& key) const;
    std::optional<Value> value(const std::string& key) const;
    bool contains(const std::string& key) const;

    // Waits for a write under way and writes again if an earlier write
    // failed. True when the file holds every value.
    bool synchronize();

    const std::filesystem::path& file() const { return file_; }

    // The app's defaults, in the preferences file of AppPaths::current();
    // when the installed paths change, the next call reads the new file.
    static std::shared_ptr<UserDefaults> standard();
    // Drops the standard instance (tests); the next standard() reads again.
    static void resetStandard();

private:
    void store(const std::string& key, nlohmann::json entry);
    // Writes until the file holds the latest change or a write fails;
    // returns at once when another thread is writing.
    void flush(std::unique_lock<std::mutex>& lock);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    // key -> {"type": kind, "value": encoded value}; entries of a kind this
    // version does not know are kept as they are.
    nlohmann::json entries_;
    std::uint64_t changes_ = 0; // count of changes made
    std::uint64_t written_ = 0; // count of changes the file holds
    bool writing_ = false;
};

} // namespace vk
