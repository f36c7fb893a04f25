#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/json/Mapping.h"
#include "platform/storage/KeyedArchive.h"

namespace vk {

// A model kept in a keyed archive as its JSON text under the key "json".
// Reading gives nothing when the archive holds no text there, or when the
// text no longer makes a model (a required key missing, for instance).
class ModelArchive {
public:
    template <json::Model T>
    static void store(KeyedArchive& archive, const T& model) {
        archive.setText(KeyedArchive::jsonKey, json::toJsonText(model));
    }

    template <json::Model T>
    static std::optional<T> load(const KeyedArchive& archive) {
        auto text = archive.text(KeyedArchive::jsonKey);
        if (!text) return std::nullopt;
        return json::fromJsonText<T>(*text);
    }

    // The archive as a file, replaced atomically; false when it cannot be
    // written.
    template <json::Model T>
    static bool write(const std::filesystem::path& file, const T& model) {
        KeyedArchive archive;
        store(archive, model);
        return archive.write(file);
    }

    // Nothing for a missing or unreadable file, too.
    template <json::Model T>
    static std::optional<T> read(const std::filesystem::path& file) {
        auto archive = KeyedArchive::read(file);
        if (!archive) return std::nullopt;
        return load<T>(*archive);
    }
};

} // namespace vk
