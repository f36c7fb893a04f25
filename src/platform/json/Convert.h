#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vk::json {

using Json = nlohmann::json;

// Deepest nesting of arrays and objects that parseText accepts and that a
// raw JSON property takes in.
inline constexpr std::size_t kMaxDepth = 256;
// The most memory the value that parseText makes may take (its values,
// members and texts as the allocator holds them), and the most objects it
// may hold: each object may become a model that is larger still. A reply
// the HTTP client takes in (8 MB) can otherwise hold millions of values;
// a heavy user's longest list (tens of thousands of rows) stays within.
inline constexpr std::size_t kMaxValueBytes = 40u << 20;
inline constexpr std::size_t kMaxObjects = 100000;

// A number as read from a JSON value or from a text, kept exact.
struct Number {
    enum class Kind { Signed, Unsigned, Real };
    Kind kind = Kind::Signed;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;

    double asDouble() const;
};

// A JSON number or boolean (true is 1, false 0); nothing for other values.
std::optional<Number> numberFrom(const Json& value);

// Whether `s` (no sign, no white space) is one decimal number: digits with
// an optional fraction (at least one digit on either side of the point) and
// an optional exponent. `integral` (when given) tells whether it has neither.
bool isDecimal(std::string_view s, bool* integral = nullptr);

// A text read as a number: white space around it, an optional sign, then
// one decimal number (integer or real with fraction and exponent) filling
// the rest. Non-finite and out-of-range reals are no number.
std::optional<Number> numberFrom(std::string_view text);

// The number converted to an integer type: reals truncated toward zero;
// nothing when the value does not fit.
template <std::integral I>
std::optional<I> toIntegral(const Number& n) {
    using L = std::numeric_limits<I>;
    switch (n.kind) {
    case Number::Kind::Signed:
        if constexpr (std::is_signed_v<I>) {
            if (n.i < static_cast<std::int64_t>(L::min()) || n.i > static_cast<std::int64_t>(L::max())) return std::nullopt;
        } else {
            if (n.i < 0 || static_cast<std::uint64_t>(n.i) > static_cast<std::uint64_t>(L::max())) return std::nullopt;
        }
        return static_cast<I>(n.i);
    case Number::Kind::Unsigned:
        if (n.u > static_cast<std::uint64_t>(L::max())) return std::nullopt;
        return static_cast<I>(n.u);
    case Number::Kind::Real: {
        if (!std::isfinite(n.d)) return std::nullopt;
        const double t = std::trunc(n.d);
        // Both bounds are powers of two, exact in a double.
        const double upper = std::ldexp(1.0, L::digits);
        const double lower = std::is_signed_v<I> ? -upper : 0.0;
        if (!(t >= lower && t < upper)) return std::nullopt;
        return static_cast<I>(t);
    }
    }
    return std::nullopt;
}

// The decimal text of a JSON number ("1", "-7", "2.5", shortest form that
// reads back to the same double) or boolean ("1" / "0"); nothing otherwise.
std::optional<std::string> numberText(const Json& value);
std::string decimalText(double value);

// The double nearest the shortest decimal that reads back as `value`
// (0.1f gives 0.1, not 0.10000000149011612).
double shortestFloat(float value);

// A value's text form: a text unchanged, a number or boolean as its decimal
// text; nothing for null, arrays and objects.
std::optional<std::string> textFrom(const Json& value);

// Parses JSON text without throwing. Invalid JSON, invalid UTF-8, numbers
// out of range, nesting deeper than kMaxDepth and a value beyond
// kMaxValueBytes or kMaxObjects give nothing; `reason` (when given) then
// names the fault, never the text itself. The text is read twice, first for
// the value's cost alone, so a refused value is never made.
std::optional<Json> parseText(std::string_view text, std::string* reason = nullptr);

// Whether the value nests arrays and objects no deeper than `limit`
// (a scalar has depth 0). Iterative: safe on any value.
bool depthWithin(const Json& value, std::size_t limit);

// Compact JSON text; invalid UTF-8 in texts is replaced, never thrown.
std::string dumpText(const Json& value, int indent = -1);

} // namespace vk::json
