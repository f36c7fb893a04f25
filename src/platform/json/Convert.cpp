/*
 * Converts JSON values and number text to a Number that is Signed, Unsigned or Real, writes
 * numbers back as text, and parses JSON text in two passes: CostReader first walks the text's SAX
 * events to estimate the memory the parsed value would take and refuses it past the nesting,
 * object or size limits, and only then is the value built. depthWithin and dumpText check and
 * print values already built.
 */
#include "platform/json/Convert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace vk::json {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Matches unsigned decimal text: digits, an optional fraction, an optional exponent, needing a
// digit before or after the point, so "5." and ".5" pass while "." and "1e" fail; `integral` is
// false when a point or an exponent appears, so "1e3" is not integral.
bool isDecimal(std::string_view s, bool* integral) {
    std::size_t i = 0, intDigits = 0, fracDigits = 0;
    bool whole = true;
    while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        whole = false;
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        whole = false;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (integral) *integral = whole;
    return i == s.size();
}

// Unsigned values above 2^53 round to the nearest double.
double Number::asDouble() const {
    switch (kind) {
    case Kind::Signed: return static_cast<double>(i);
    case Kind::Unsigned: return static_cast<double>(u);
    case Kind::Real: return d;
    }
    return 0;
}

// Booleans become Signed 0 or 1; infinite or NaN floats, strings, null and structured values give
// no number.
std::optional<Number> numberFrom(const Json& value) {
    Number n;
    switch (value.type()) {
    case Json::value_t::number_integer:
        n.kind = Number::Kind::Signed;
        n.i = value.get_ref<const Json::number_integer_t&>();
        return n;
    case Json::value_t::number_unsigned:
        n.kind = Number::Kind::Unsigned;
        n.u = value.get_ref<const Json::number_unsigned_t&>();
        return n;
    case Json::value_t::number_float:
        n.kind = Number::Kind::Real;
        n.d = value.get_ref<const Json::number_float_t&>();
        if (!std::isfinite(n.d)) return std::nullopt;
        return n;
    case Json::value_t::boolean:
        n.kind = Number::Kind::Signed;
        n.i = value.get_ref<const Json::boolean_t&>() ? 1 : 0;
        return n;
    default:
        return std::nullopt;
    }
}

// Trims whitespace and one sign, then checks the rest with isDecimal; the sign is applied by hand,
// so "-0" reads as Signed 0.
std::optional<Number> numberFrom(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool integral = false;
    if (!isDecimal(text, &integral)) return std::nullopt;

    const char* first = text.data();
    const char* last = text.data() + text.size();
    Number n;
    // Non-negative magnitudes up to INT64_MAX are Signed, larger ones up to UINT64_MAX Unsigned.
    if (integral) {
        std::uint64_t magnitude = 0;
        auto [ptr, ec] = std::from_chars(first, last, magnitude);
        if (ec == std::errc() && ptr == last) {
            if (!negative) {
                n.kind = Number::Kind::Unsigned;
                n.u = magnitude;
                if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    n.kind = Number::Kind::Signed;
                    n.i = static_cast<std::int64_t>(magnitude);
                }
                return n;
            }
            // 2^63 is handled on its own because negating it as int64 overflows;
            // "-9223372036854775808" becomes INT64_MIN, while "-9223372036854775809" falls through
            // to a Real.
            constexpr std::uint64_t minMagnitude = std::uint64_t{1} << 63;
            if (magnitude <= minMagnitude) {
                n.kind = Number::Kind::Signed;
                n.i = magnitude == minMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                : -static_cast<std::int64_t>(magnitude);
                return n;
            }
        }
        // Too large for 64 bits: fall through and read it as a real.
    }
    // Magnitudes beyond 64 bits and all non-integral text land here; a result out of double's
    // range, such as "1e999", gives no number.
    double d = 0;
    auto [ptr, ec] = std::from_chars(first, last, d, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(d)) return std::nullopt;
    n.kind = Number::Kind::Real;
    n.d = negative ? -d : d;
    return n;
}

// to_chars writes the shortest digits that read back as the same double; 64 characters hold any of
// them, and a failure gives an empty string.
std::string decimalText(double value) {
    std::array<char, 64> buffer{};
    auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (ec != std::errc()) return {};
    return std::string(buffer.data(), ptr);
}

// Widening 0.1f directly gives 0.100000001490116...; printing it as a float first gives "0.1",
// which reads back as the double 0.1. Non-finite values and a failed print keep the plain
// widening.
double shortestFloat(float value) {
    if (!std::isfinite(value)) return value;
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    double widened = value;
    if (ec == std::errc()) std::from_chars(buffer.data(), end, widened);
    return widened;
}

std::optional<std::string> numberText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_integer:
        return std::to_string(value.get_ref<const Json::number_integer_t&>());
    case Json::value_t::number_unsigned:
        return std::to_string(value.get_ref<const Json::number_unsigned_t&>());
    case Json::value_t::number_float:
        return decimalText(value.get_ref<const Json::number_float_t&>());
    case Json::value_t::boolean:
        return std::string(value.get_ref<const Json::boolean_t&>() ? "1" : "0");
    default:
        return std::nullopt;
    }
}

// Strings pass as they are; numbers and booleans go through numberText.
std::optional<std::string> textFrom(const Json& value) {
    if (value.is_string()) return value.get_ref<const Json::string_t&>();
    return numberText(value);
}

namespace {

// The bytes a heap block of `size` takes from the allocator: a header and
// 16-byte steps, at least 32.
constexpr std::size_t heapBlock(std::size_t size) { return std::max<std::size_t>(32, (size + 8 + 15) / 16 * 16); }

// What the parsed value of a text will hold in memory, worked out from the
// text's events before any value is made: each value's slot in its array
// (counted at twice its size, as an array's storage grows by doubling) or
// its member node in its object, each object's and array's own block, and
// each text's block with its characters. Stops the reading, so nothing more
// is counted, once the nesting or the cost passes its limit.
class CostReader : public nlohmann::json_sax<Json> {
public:
    enum class Refusal { none, tooDeep, tooLarge, tooManyObjects };

    // Returning false from any callback stops sax_parse; scalars cost only their slot, texts add
    // their blocks too.
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t& text) override { return value() && add(textCost(text)); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override {
        // The object count is checked before its slot, depth and block are counted.
        if (++objects_ > kMaxObjects) return refuse(Refusal::tooManyObjects);
        return value() && open() && add(heapBlock(sizeof(Json::object_t)));
    }
    // The key stands for the member's whole node, so key_ tells the value that follows not to
    // count a slot again.
    bool key(string_t& text) override {
        key_ = true;
        // The member's tree node: links and colour, its key, its value.
        return add(heapBlock(32 + sizeof(Json::string_t) + sizeof(Json)) + keyCost(text));
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return value() && open() && add(heapBlock(sizeof(Json::array_t))); }
    bool end_array() override { return close(); }
    // A syntax error stops the reading without a refusal, which parseText reports as malformed
    // text.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    Refusal refusal() const { return refusal_; }
    std::size_t cost() const { return cost_; }

private:
    // A value begins: in an object its node is counted with its key.
    bool value() {
        // Top-level values and array elements take the doubled slot; an object member's value was
        // counted with its key.
        if (key_) {
            key_ = false;
            return true;
        }
        return add(2 * sizeof(Json));
    }
    bool open() { return ++depth_ <= kMaxDepth || refuse(Refusal::tooDeep); }
    bool close() {
        if (depth_ > 0) --depth_;
        return true;
    }
    bool add(std::size_t bytes) {
        cost_ += bytes;
        return cost_ <= kMaxValueBytes || refuse(Refusal::tooLarge);
    }
    bool refuse(Refusal why) {
        refusal_ = why;
        return false;
    }
    // A text's own block, and its characters' when they do not fit in it.
    static std::size_t textCost(const std::string& text) {
        return heapBlock(sizeof(Json::string_t)) + keyCost(text);
    }
    static std::size_t keyCost(const std::string& text) {
        // Texts of up to 15 characters are counted as held inside the string object; longer ones
        // take a block for their characters and terminator.
        constexpr std::size_t kInPlace = 15;
        return text.size() > kInPlace ? heapBlock(text.size() + 1) : 0;
    }

    std::size_t depth_ = 0;
    std::size_t cost_ = 0;
    std::size_t objects_ = 0;
    bool key_ = false;
    Refusal refusal_ = Refusal::none;
};

} // namespace

std::optional<Json> parseText(std::string_view text, std::string* reason) {
    // Read once for the cost alone: a text of a few megabytes can hold
    // millions of values, each dearer than its few characters.
    CostReader cost;
    const bool readable = Json::sax_parse(text.begin(), text.end(), &cost, nlohmann::json::input_format_t::json,
                                          /*strict=*/true);
    // A refusal also makes sax_parse return false, so it is checked before `readable`; otherwise a
    // too-deep or too-large text would be reported as malformed.
    switch (cost.refusal()) {
    case CostReader::Refusal::none: break;
    case CostReader::Refusal::tooDeep:
        if (reason) *reason = "JSON nested deeper than " + std::to_string(kMaxDepth);
        return std::nullopt;
    case CostReader::Refusal::tooLarge:
        // The shift by 20 turns the byte limit into whole megabytes, rounding down.
        if (reason) *reason = "JSON values that would take more than " + std::to_string(kMaxValueBytes >> 20) + " MB";
        return std::nullopt;
    case CostReader::Refusal::tooManyObjects:
        if (reason) *reason = "JSON with more than " + std::to_string(kMaxObjects) + " objects";
        return std::nullopt;
    }
    if (!readable) {
        if (reason) *reason = "malformed JSON text";
        return std::nullopt;
    }
    try {
        // Parsing again without exceptions marks bad input as discarded instead of throwing.
        Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) {
            if (reason) *reason = "malformed JSON text";
            return std::nullopt;
        }
        return value;
    } catch (const std::exception&) {
        if (reason) *reason = "JSON text could not be read";
        return std::nullopt;
    }
}

// Walks with an explicit stack, so deep values cannot exhaust the call stack; the root is depth 1,
// so [[1]] has depth 2 and fails a limit of 1, while a scalar passes any limit.
bool depthWithin(const Json& value, std::size_t limit) {
    if (!value.is_structured()) return true;
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > limit) return false;
        for (const auto& child : *node) {
            if (child.is_structured()) pending.emplace_back(&child, depth + 1);
        }
    }
    return true;
}

std::string dumpText(const Json& value, int indent) {
    try {
        // The replace handler writes invalid UTF-8 in strings as U+FFFD instead of throwing, and
        // ensure_ascii false leaves other characters unescaped; any exception left gives an empty
        // string.
        return value.dump(indent, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace vk::json
