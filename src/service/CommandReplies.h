#pragma once

#include <utility>

#include <nlohmann/json.hpp>

#include "service/BaseModuleData.h"
#include "service/ReplyShapes.h"

// The reply reading of the commands: included by the sources that send
// commands (the command classes, and a caller of a command template such as
// CallModuleData::requestCallHistory), so that the headers the screens
// include stay free of the JSON library.
namespace vk {

template <class T>
NetworkHelper::Handle<T> BaseModuleData::reader(After<T> after) {
    return [after = std::move(after)](const nlohmann::json& reply) {
        T value = reply::read<T>(reply);
        if (after) after(value);
        return value;
    };
}

} // namespace vk
