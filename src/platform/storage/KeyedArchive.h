#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vk {

// A small file of named texts, e.g. an object archived as its JSON text
// under the key "json". On disk it is one JSON object:
//   {"format": "velkor.keyed-archive", "version": 1, "values": {"json": "..."}}
// Reading never throws: a missing or corrupt file reads as nothing.
class KeyedArchive {
public:
    // The key an archived object's JSON text is kept under.
    static constexpr const char* jsonKey = "json";

    void setText(const std::string& key, std::string text);
    std::optional<std::string> text(const std::string& key) const;
    bool empty() const { return texts_.empty(); }

    // Writes atomically; false when the file cannot be written or a text is
    // not UTF-8.
    bool write(const std::filesystem::path& file) const;
    static std::optional<KeyedArchive> read(const std::filesystem::path& file);

    // One JSON text under jsonKey.
    static bool writeJsonText(const std::filesystem::path& file, std::string jsonText);
    static std::optional<std::string> readJsonText(const std::filesystem::path& file);

private:
    std::map<std::string, std::string> texts_;
};

} // namespace vk
