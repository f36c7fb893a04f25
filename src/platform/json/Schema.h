#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/Convert.h"
#include "platform/json/SchemaFwd.h"

namespace vk::json {

// How one member type reads from and writes to JSON. Specialised below for
// integers, reals, bool, std::string, raw Json, models, std::optional<X> and
// std::vector<X>.
//   static bool read(const Json& value, M& out, std::string* why);
//   static Json write(const M& value);
//   static bool holdsValue(const M& value);   // false: an optional property is left out
template <class M>
struct Codec;

namespace detail {

// Prepends one path segment ("rows", "[3]") to a failure reason.
inline void prefixReason(std::string* why, const std::string& segment) {
    if (!why) return;
    if (why->empty() || why->front() == '[' || why->front() == ':') *why = segment + *why;
    else *why = segment + "." + *why;
}

inline bool fail(std::string* why, const std::string& what) {
    if (why) *why = ": " + what;
    return false;
}

inline std::string kindOf(const Json& v) { return v.type_name(); }

// Type-erased access to one property of T.
template <class T>
struct Access {
    virtual ~Access() = default;
    virtual bool read(T& model, const Json& value, std::string* why) const = 0;
    virtual Json write(const T& model) const = 0;
    virtual bool holdsValue(const T& model) const = 0;
};

template <class T, class M>
struct MemberAccess final : Access<T> {
    explicit MemberAccess(M T::*m) : member(m) {}
    bool read(T& model, const Json& value, std::string* why) const override {
        return Codec<M>::read(value, model.*member, why);
    }
    Json write(const T& model) const override { return Codec<M>::write(model.*member); }
    bool holdsValue(const T& model) const override { return Codec<M>::holdsValue(model.*member); }
    M T::*member;
};

// A base class's property seen through the derived model.
template <class T, class B>
struct InheritedAccess final : Access<T> {
    explicit InheritedAccess(std::shared_ptr<const Access<B>> b) : base(std::move(b)) {}
    bool read(T& model, const Json& value, std::string* why) const override {
        return base->read(static_cast<B&>(model), value, why);
    }
    Json write(const T& model) const override { return base->write(static_cast<const B&>(model)); }
    bool holdsValue(const T& model) const override { return base->holdsValue(static_cast<const B&>(model)); }
    std::shared_ptr<const Access<B>> base;
};

} // namespace detail

// The declared properties of model T: for each its property name, JSON key
// (the name unless the key map renames it), whether it is required, and how
// to read and write it.
//
// Reading a model from a JSON object:
//  - each property takes the value under its JSON key; keys that match no
//    property are ignored;
//  - a required property that is absent or null makes no model; an optional
//    one that is absent or null keeps the member's default (empty text, 0,
//    false, std::nullopt);
//  - a present value must convert to the member's type (see Codec), else no
//    model is made; a list makes no model when any of its elements does not.
// Writing a model: every required property, and every optional one that
// holds a value (Codec::holdsValue), under its JSON key.
template <class T>
class Schema {
public:
    struct Property {
        std::string name;
        std::string key;
        bool required = true;
        std::shared_ptr<const detail::Access<T>> access;
    };

    explicit Schema(std::string modelName) : name_(std::move(modelName)) {}

    // A required property: a data member of T or of one of its bases.
    template <class M, class B>
        requires std::is_base_of_v<B, T>
    Schema& field(M B::*member, std::string name) {
        M T::*own = member;
        return add(std::make_shared<detail::MemberAccess<T, M>>(own), std::move(name), true);
    }

    // An optional property.
    template <class M, class B>
        requires std::is_base_of_v<B, T>
    Schema& optional(M B::*member, std::string name) {
        M T::*own = member;
        return add(std::make_shared<detail::MemberAccess<T, M>>(own), std::move(name), false);
    }

    // Renames one JSON key to a property name when reading, and the name
    // back to the key when writing. Order of declaration does not matter.
    Schema& keyMap(std::string jsonKey, std::string property) {
        for (auto& p : properties_) {
            if (p.name == property) p.key = jsonKey;
        }
        keyMaps_.emplace_back(std::move(jsonKey), std::move(property));
        return *this;
    }

    // Takes in every property of a base model's schema, with its key and
    // whether it is required. This schema's own key map applies on top.
    template <class B>
        requires std::is_base_of_v<B, T>
    Schema& inherit(const Schema<B>& base) {
        for (const auto& p : base.properties()) {
            add(std::make_shared<detail::InheritedAccess<T, B>>(p.access), p.name, p.required, p.key);
        }
        return *this;
    }

    const std::string& modelName() const { return name_; }
    const std::vector<Property>& properties() const { return properties_; }

    // Fills `model` from a JSON object. On failure `why` (when given) names
    // the property path and the fault, never the value.
    bool decodeInto(T& model, const Json& object, std::string* why) const {
        if (!object.is_object()) return detail::fail(why, "expected object, got " + detail::kindOf(object));
        for (const auto& p : properties_) {
            auto it = object.find(p.key);
            if (it == object.end() || it->is_null()) {
                if (!p.required) continue;
                if (why) *why = p.key + (it == object.end() ? ": missing" : ": null");
                return false;
            }
            if (!p.access->read(model, *it, why)) {
                detail::prefixReason(why, p.key);
                return false;
            }
        }
        return true;
    }

    Json encode(const T& model) const {
        Json object = Json::object();
        for (const auto& p : properties_) {
            if (p.required || p.access->holdsValue(model)) object[p.key] = p.access->write(model);
        }
        return object;
    }

private:
    Schema& add(std::shared_ptr<const detail::Access<T>> access, std::string name, bool required,
                std::string key = {}) {
        if (key.empty()) key = name;
        for (const auto& [jsonKey, property] : keyMaps_) {
            if (property == name) key = jsonKey;
        }
        properties_.push_back(Property{std::move(name), std::move(key), required, std::move(access)});
        return *this;
    }

    std::string name_;
    std::vector<Property> properties_;
    std::vector<std::pair<std::string, std::string>> keyMaps_;
};

// ---- Codecs ---------------------------------------------------------------

// Integers: a JSON number (reals truncated toward zero) or boolean, or a
// text that reads as a number; no model when the value does not fit.
template <class M>
    requires(std::integral<M> && !std::same_as<M, bool>)
struct Codec<M> {
    static bool read(const Json& v, M& out, std::string* why) {
        std::optional<Number> n = v.is_string() ? numberFrom(std::string_view(v.get_ref<const std::string&>()))
                                                : numberFrom(v);
        if (!n) return detail::fail(why, v.is_string() ? "text is not a number" : "expected number, got " + detail::kindOf(v));
        auto value = toIntegral<M>(*n);
        if (!value) return detail::fail(why, "number out of range");
        out = *value;
        return true;
    }
    static Json write(const M& value) { return value; }
    static bool holdsValue(const M&) { return true; }
};

// Reals: a JSON number or boolean, or a text that reads as a number.
template <class M>
    requires std::floating_point<M>
struct Codec<M> {
    static bool read(const Json& v, M& out, std::string* why) {
        std::optional<Number> n = v.is_string() ? numberFrom(std::string_view(v.get_ref<const std::string&>()))
                                                : numberFrom(v);
        if (!n) return detail::fail(why, v.is_string() ? "text is not a number" : "expected number, got " + detail::kindOf(v));
        const double d = n->asDouble();
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<M>::max()))) return detail::fail(why, "number out of range");
        out = static_cast<M>(d);
        return true;
    }
    static Json write(const M& value) {
        if constexpr (std::is_same_v<M, float>) return shortestFloat(value);
        else return static_cast<double>(value);
    }
    static bool holdsValue(const M&) { return true; }
};

// Booleans: a JSON boolean, a number (non-zero is true), or a text that is
// "true", "false" or reads as a number.
template <>
struct Codec<bool> {
    static bool read(const Json& v, bool& out, std::string* why) {
        if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            if (s == "true" || s == "false") {
                out = s == "true";
                return true;
            }
            auto n = numberFrom(std::string_view(s));
            if (!n) return detail::fail(why, "text is not a boolean");
            out = n->asDouble() != 0;
            return true;
        }
        auto n = numberFrom(v);
        if (!n) return detail::fail(why, "expected boolean, got " + detail::kindOf(v));
        out = n->asDouble() != 0;
        return true;
    }
    static Json write(const bool& value) { return value; }
    static bool holdsValue(const bool&) { return true; }
};

// Texts: a JSON text, or a number or boolean as its decimal text.
template <>
struct Codec<std::string> {
    static bool read(const Json& v, std::string& out, std::string* why) {
        if (v.is_string()) {
            out = v.get_ref<const std::string&>();
            return true;
        }
        auto text = numberText(v);
        if (!text) return detail::fail(why, "expected text, got " + detail::kindOf(v));
        out = std::move(*text);
        return true;
    }
    static Json write(const std::string& value) { return value; }
    static bool holdsValue(const std::string& value) { return !value.empty(); }
};

// Raw JSON: any value, kept as it is (nesting limited to kMaxDepth).
template <>
struct Codec<Json> {
    static bool read(const Json& v, Json& out, std::string* why) {
        if (!depthWithin(v, kMaxDepth)) return detail::fail(why, "nested too deep");
        out = v;
        return true;
    }
    static Json write(const Json& value) { return value; }
    static bool holdsValue(const Json& value) { return !value.is_null(); }
};

// A nested model: a JSON object read by the model's own schema.
template <Model M>
struct Codec<M> {
    static bool read(const Json& v, M& out, std::string* why) { return M::jsonSchema().decodeInto(out, v, why); }
    static Json write(const M& value) { return M::jsonSchema().encode(value); }
    static bool holdsValue(const M&) { return true; }
};

// std::optional<X>: nothing until a value converts; left out when empty.
template <class X>
struct Codec<std::optional<X>> {
    static bool read(const Json& v, std::optional<X>& out, std::string* why) {
        out.emplace();
        if (Codec<X>::read(v, *out, why)) return true;
        out.reset();
        return false;
    }
    static Json write(const std::optional<X>& value) { return value ? Codec<X>::write(*value) : Json(); }
    static bool holdsValue(const std::optional<X>& value) { return value.has_value(); }
};

// Lists: a JSON array whose every element converts to X, in order.
template <class X>
struct Codec<std::vector<X>> {
    static bool read(const Json& v, std::vector<X>& out, std::string* why) {
        if (!v.is_array()) return detail::fail(why, "expected array, got " + detail::kindOf(v));
        out.clear();
        out.reserve(v.size());
        std::size_t index = 0;
        for (const auto& element : v) {
            bool ok = false;
            if constexpr (std::is_same_v<X, bool>) {
                bool flag = false;
                ok = Codec<bool>::read(element, flag, why);
                out.push_back(flag);
            } else {
                out.emplace_back();
                ok = Codec<X>::read(element, out.back(), why);
            }
            if (!ok) {
                detail::prefixReason(why, "[" + std::to_string(index) + "]");
                out.clear();
                return false;
            }
            ++index;
        }
        return true;
    }
    static Json write(const std::vector<X>& value) {
        Json array = Json::array();
        for (const auto& element : value) array.push_back(Codec<X>::write(element));
        return array;
    }
    static bool holdsValue(const std::vector<X>& value) { return !value.empty(); }
};

} // namespace vk::json
