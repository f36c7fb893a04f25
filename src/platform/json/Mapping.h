#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Convert.h"
#include "platform/json/Schema.h"

// The JSON-to-object mapping facility. Models declare their properties once
// (see Schema.h); these functions make models from JSON and write them back.
// None of them throws on bad input: a model that cannot be made is
// std::nullopt, and `why` (when given) says which property failed and how,
// without quoting any value.
namespace vk::json {

namespace detail {
inline void finishReason(std::string* why, const std::string& modelName) {
    if (!why) return;
    const bool joined = why->empty() || why->front() == ':' || why->front() == '[';
    *why = modelName + (joined ? "" : ".") + *why;
}
} // namespace detail

// A model made from one JSON object.
template <Model T>
std::optional<T> decode(const Json& object, std::string* why = nullptr) {
    std::optional<T> model(std::in_place);
    try {
        if (T::jsonSchema().decodeInto(*model, object, why)) return model;
    } catch (const std::exception&) {
        if (why) *why = ": could not be read";
    }
    detail::finishReason(why, T::jsonSchema().modelName());
    return std::nullopt;
}

// Models made from a JSON array of objects, all or nothing: one element that
// does not make a model makes no list.
template <Model T>
std::optional<std::vector<T>> decodeList(const Json& array, std::string* why = nullptr) {
    std::vector<T> models;
    try {
        if (Codec<std::vector<T>>::read(array, models, why)) return models;
    } catch (const std::exception&) {
        if (why) *why = ": could not be read";
    }
    detail::finishReason(why, T::jsonSchema().modelName());
    return std::nullopt;
}

// The models of those elements of a JSON array that make one, in order;
// `skipped` (when given) counts the others. A value that is not an array
// gives no models.
template <Model T>
std::vector<T> decodeEach(const Json& array, std::size_t* skipped = nullptr) {
    std::vector<T> models;
    std::size_t dropped = 0;
    if (array.is_array()) {
        models.reserve(array.size());
        for (const auto& element : array) {
            if (auto model = decode<T>(element)) models.push_back(std::move(*model));
            else ++dropped;
        }
    }
    if (skipped) *skipped = dropped;
    return models;
}

// The model as a JSON object under its JSON keys (key map applied); optional
// properties without a value are left out.
template <Model T>
Json encode(const T& model) {
    return T::jsonSchema().encode(model);
}

template <Model T>
Json encodeList(const std::vector<T>& models) {
    return Codec<std::vector<T>>::write(models);
}

// The model as compact JSON text; reading it back with fromJsonText gives an
// equal model.
template <Model T>
std::string toJsonText(const T& model) {
    return dumpText(encode(model));
}

// A model made from JSON text (nothing for text that is not JSON, nests too
// deep, or does not make the model).
template <Model T>
std::optional<T> fromJsonText(std::string_view text, std::string* why = nullptr) {
    auto value = parseText(text, why);
    if (!value) return std::nullopt;
    return decode<T>(*value, why);
}

} // namespace vk::json
