/*
 * Wraps a JSON value in a shared, immutable pointer. A null JSON is stored as no pointer at all,
 * and get then returns a single static null.
 */
#include "platform/core/SharedJson.h"

#include <nlohmann/json.hpp>

namespace vk {

SharedJson::SharedJson() = default;

SharedJson::SharedJson(const nlohmann::json& value)
    : value_(value.is_null() ? nullptr : std::make_shared<const nlohmann::json>(value)) {}

SharedJson::SharedJson(nlohmann::json&& value)
    : value_(value.is_null() ? nullptr : std::make_shared<const nlohmann::json>(std::move(value))) {}

const nlohmann::json& SharedJson::get() const {
    static const nlohmann::json null;
    return value_ ? *value_ : null;
}

} // namespace vk
