/*
 * Keeps named texts in a map and stores them as one JSON object through nlohmann::json, written
 * with writeFileAtomically and read back through readFile. read checks that the format name
 * matches but not the version. The JSON-text helpers are a one-key archive under jsonKey.
 */
#include "platform/storage/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/FileIO.h"

namespace vk {

namespace {
constexpr const char* formatName = "velkor.keyed-archive";
constexpr int formatVersion = 1;
} // namespace

// Replaces any earlier text under the same key.
void KeyedArchive::setText(const std::string& key, std::string text) { texts_[key] = std::move(text); }

std::optional<std::string> KeyedArchive::text(const std::string& key) const {
    auto it = texts_.find(key);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

bool KeyedArchive::write(const std::filesystem::path& file) const {
    nlohmann::json document{{"format", formatName}, {"version", formatVersion}, {"values", texts_}};
    std::string bytes;
    try {
        // dump throws type_error on a string that is not valid UTF-8; catching it keeps write from
        // throwing.
        bytes = document.dump(1);
    } catch (const nlohmann::json::type_error&) {
        log::warning("archive " + file.string() + " not written: a text is not UTF-8");
        return false;
    }
    return writeFileAtomically(file, bytes);
}

std::optional<KeyedArchive> KeyedArchive::read(const std::filesystem::path& file) {
    auto content = readFile(file);
    if (!content) return std::nullopt;
    // The last argument turns off exceptions, so bad JSON gives a discarded value instead.
    auto document = nlohmann::json::parse(*content, nullptr, false);
    auto corrupt = [&] {
        log::warning("archive " + file.string() + " is corrupt");
        return std::nullopt;
    };
    if (document.is_discarded() || !document.is_object()) return corrupt();
    auto format = document.find("format");
    auto values = document.find("values");
    if (format == document.end() || *format != formatName || values == document.end() || !values->is_object())
        return corrupt();
    KeyedArchive archive;
    // A value of another kind than text is not a text of this archive.
    for (auto& [key, value] : values->items()) {
        // E.g. {"a": "x", "b": 2} reads as just a.
        if (value.is_string()) archive.texts_[key] = value.get<std::string>();
    }
    return archive;
}

bool KeyedArchive::writeJsonText(const std::filesystem::path& file, std::string jsonText) {
    KeyedArchive archive;
    archive.setText(jsonKey, std::move(jsonText));
    return archive.write(file);
}

std::optional<std::string> KeyedArchive::readJsonText(const std::filesystem::path& file) {
    auto archive = read(file);
    if (!archive) return std::nullopt;
    return archive->text(jsonKey);
}

} // namespace vk
