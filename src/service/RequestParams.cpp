/*
 * Keeps a command's keys in a vector of key and value pairs that is searched from the front, so
 * the order of first setting is the body's order and each key occurs once. Every setter ends in
 * set. The methods text, pairs and formBody all turn values into text through valueText, and
 * formBody then leaves the encoding to Url::formBody.
 */
#include "service/RequestParams.h"

#include "platform/net/Url.h"

namespace vk {

RequestParams::RequestParams(std::initializer_list<Entry> entries) {
    // Each entry goes through set, so a list naming a key twice keeps its first position and its
    // last value: {{"A",1},{"B",2},{"A",3}} gives the pairs A=3 and B=2, in that order.
    for (const auto& entry : entries) set(entry.key, entry.value);
}

RequestParams& RequestParams::set(const std::string& key, Value value) {
    // The search goes from the front, so replacing a value leaves the key where it was; only a key
    // not found is appended at the end.
    for (auto& [k, v] : entries_) {
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    }
    entries_.emplace_back(key, std::move(value));
    return *this;
}

RequestParams& RequestParams::setText(const std::string& key, std::string value) {
    return set(key, Value(std::in_place_type<std::string>, std::move(value)));
}

RequestParams& RequestParams::setInteger(const std::string& key, std::int64_t value) {
    return set(key, Value(std::in_place_type<std::int64_t>, value));
}

RequestParams& RequestParams::setUnsigned(const std::string& key, std::uint64_t value) {
    return set(key, Value(std::in_place_type<std::uint64_t>, value));
}

RequestParams& RequestParams::setBool(const std::string& key, bool value) {
    return set(key, Value(std::in_place_type<bool>, value));
}

void RequestParams::remove(const std::string& key) {
    // Removes every pair with the key, which is at most one because set keeps keys unique; an
    // absent key changes nothing.
    std::erase_if(entries_, [&](const auto& entry) { return entry.first == key; });
}

bool RequestParams::contains(const std::string& key) const { return find(key) != nullptr; }

// The pointer points into entries_, so a later set that appends, or a remove, can leave it
// dangling.
const RequestParams::Value* RequestParams::find(const std::string& key) const {
    for (const auto& [k, v] : entries_) {
        if (k == key) return &v;
    }
    return nullptr;
}

std::optional<std::string> RequestParams::text(const std::string& key) const {
    if (const Value* v = find(key)) return valueText(*v);
    return std::nullopt;
}

// A flag is written as 1 or 0, not as true or false. Unsigned values use their own case, so
// 18446744073709551615 stays that number and does not become -1.
std::string RequestParams::valueText(const Value& value) {
    struct Writer {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(std::uint64_t u) const { return std::to_string(u); }
        std::string operator()(bool b) const { return b ? "1" : "0"; }
    };
    return std::visit(Writer{}, value);
}

std::vector<std::pair<std::string, std::string>> RequestParams::pairs() const {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(entries_.size());
    for (const auto& [k, v] : entries_) out.emplace_back(k, valueText(v));
    return out;
}

std::string RequestParams::formBody() const { return Url::formBody(pairs()); }

} // namespace vk
