#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/Mapping.h"

// How a reply with result 1 becomes what a command's success block receives.
// The service answers in four shapes; each is one typed value here:
//
//   shape A (flag and model)  std::optional<M>   the model, or nothing when
//   shape B (model or NO)     std::optional<M>   the reply does not make one
//                                                 (the "NO" form). Never a
//                                                 failure for want of a model.
//   shape C (rows)            std::vector<M>     the rows of `rows` that make
//                                                 a model, in reply order; an
//                                                 empty list makes the road
//                                                 fail with "数据加载失败", 5.
//   shape D (model or fail)   M                  a reply that does not make
//                                                 one fails with "读取数据异常", 5.
//
// Commands that hand on one element instead of the whole value say so:
// AccountInfo gives the first user (a UserModel), MinuteList and
// TaskAdvertList their one model-or-NO. Handles run on the global queue.
namespace vk::reply {

// Raised by a handle whose reply must make a model; the road reports it as
// "读取数据异常" and 5.
class UnreadableReply : public std::runtime_error {
public:
    explicit UnreadableReply(const std::string& modelName)
        : std::runtime_error("the reply makes no " + modelName) {}
};

// Shapes A and B.
template <json::Model M>
std::optional<M> modelOrNo(const nlohmann::json& reply) {
    return json::decode<M>(reply);
}

// Shape C.
template <json::Model M>
std::vector<M> rows(const nlohmann::json& reply) {
    if (!reply.is_object()) return {};
    auto it = reply.find("rows");
    if (it == reply.end()) return {};
    return json::decodeEach<M>(*it);
}

// Shape D.
template <json::Model M>
M modelOrThrow(const nlohmann::json& reply) {
    auto model = json::decode<M>(reply);
    if (!model) throw UnreadableReply(M::jsonSchema().modelName());
    return std::move(*model);
}

namespace detail {
template <class T>
struct ShapeOf {
    static T read(const nlohmann::json& reply) { return modelOrThrow<T>(reply); }
};
template <class M>
struct ShapeOf<std::optional<M>> {
    static std::optional<M> read(const nlohmann::json& reply) { return modelOrNo<M>(reply); }
};
template <class M>
struct ShapeOf<std::vector<M>> {
    static std::vector<M> read(const nlohmann::json& reply) { return rows<M>(reply); }
};
} // namespace detail

// The shape that the type names: std::optional<M> shapes A and B,
// std::vector<M> shape C, a plain model shape D.
template <class T>
T read(const nlohmann::json& reply) {
    return detail::ShapeOf<T>::read(reply);
}

} // namespace vk::reply
