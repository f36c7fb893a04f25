#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace vk {

// An immutable JSON value held behind a shared pointer, so that headers can
// carry one without including the JSON library; copies share the value.
// Reading code includes <nlohmann/json.hpp> and uses it as a json
// (`info->find("key")`, `const nlohmann::json& j = info;`).
class SharedJson {
public:
    SharedJson();  // null
    SharedJson(const nlohmann::json& value);
    SharedJson(nlohmann::json&& value);

    const nlohmann::json& get() const;
    operator const nlohmann::json&() const { return get(); }
    const nlohmann::json& operator*() const { return get(); }
    const nlohmann::json* operator->() const { return &get(); }

private:
    std::shared_ptr<const nlohmann::json> value_;
};

} // namespace vk
