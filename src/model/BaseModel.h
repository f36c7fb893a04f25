#pragma once

namespace vk {

// Base of the reply models. It declares no property of its own.
//
// How models are made and handed on:
//  - A model is a plain value struct whose members are named like the JSON
//    keys of the service, and which declares them once in a static
//    jsonSchema() (platform/json/Schema.h): required members are plain
//    values, optional ones are std::optional (empty when the key is absent
//    or null), a list is a std::vector of its element model.
//  - vk::json::decode<T>(object) makes a model from one JSON object, or
//    nothing when a required key is missing, null or of a kind that does not
//    convert, or when one element of a list property does not make a model.
//    vk::json::decodeEach<T>(rows) keeps the rows that make one.
//  - vk::json::toJsonText / fromJsonText write and read a model as JSON
//    text under its JSON keys; ModelArchive keeps that text in a keyed
//    archive under "json".
//  - Copying a model is a value copy: it equals what an archive round trip
//    would give.
//  - The command classes hand models to screens by value (a model, or a
//    std::vector of rows). The one model shared by many holders is the
//    logged-in user, which UserGlobal holds as std::shared_ptr<const
//    UserModel>; to change it, copy the value, change the copy and set it.
//
// Models that sit on the mapping facility directly, without this base:
// OrderModel and DetailedBillRowModel. SettingModel is a plain row model
// that is never made from JSON.
struct BaseModel {
    bool operator==(const BaseModel&) const = default;
};

} // namespace vk
