#pragma once

#include <concepts>

// Declares what a model header needs for its `static const
// vk::json::Schema<T>& jsonSchema();`, and the Model concept, without the
// JSON library; the source that defines the schema or reads or writes the
// model includes platform/json/Schema.h or platform/json/Mapping.h.
namespace vk::json {

template <class T>
class Schema;

// A model type: declares its properties once in a static jsonSchema().
//
//   struct UserModel {
//       std::int64_t userId = 0;
//       std::string ConsumerNo;
//       std::optional<std::string> ShopURL;
//       static const vk::json::Schema<UserModel>& jsonSchema();
//   };
//   const vk::json::Schema<UserModel>& UserModel::jsonSchema() {
//       static const auto schema = vk::json::Schema<UserModel>("UserModel")
//           .field(&UserModel::userId, "userId")
//           .field(&UserModel::ConsumerNo, "ConsumerNo")
//           .optional(&UserModel::ShopURL, "ShopURL")
//           .keyMap("ID", "userId");
//       return schema;
//   }
template <class T>
concept Model = requires {
    { T::jsonSchema() } -> std::same_as<const Schema<T>&>;
};

} // namespace vk::json
