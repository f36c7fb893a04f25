#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vk {

// The keys and values of one service command, in the order they were first
// set. A value is a text, a signed or unsigned integer, or a flag; the form
// body writes numbers as decimal text and a flag as 1 or 0.
//
// Setting a key that is already there replaces its value in place, so a key
// appears once in the body whoever set it last.
class RequestParams {
public:
    using Value = std::variant<std::string, std::int64_t, std::uint64_t, bool>;

    // One key and its value, for writing a command's keys as a list:
    //   RequestParams{{"PhoneNo", phoneNo}, {"Minute", minute}}
    // Texts stay texts, signed integers are signed, unsigned ones unsigned.
    struct Entry {
        Entry(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
        Entry(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
        template <std::signed_integral I>
        Entry(std::string k, I v) : key(std::move(k)), value(static_cast<std::int64_t>(v)) {}
        template <std::unsigned_integral U>
            requires(!std::same_as<U, bool>)
        Entry(std::string k, U v) : key(std::move(k)), value(static_cast<std::uint64_t>(v)) {}
        std::string key;
        Value value;
    };

    RequestParams() = default;
    RequestParams(std::initializer_list<Entry> entries);

    RequestParams& setText(const std::string& key, std::string value);
    RequestParams& setInteger(const std::string& key, std::int64_t value);
    RequestParams& setUnsigned(const std::string& key, std::uint64_t value);
    RequestParams& setBool(const std::string& key, bool value);
    RequestParams& set(const std::string& key, Value value);
    void remove(const std::string& key);

    bool contains(const std::string& key) const;
    const Value* find(const std::string& key) const;
    // The value as the body writes it; nothing when the key is absent.
    std::optional<std::string> text(const std::string& key) const;
    std::size_t size() const { return entries_.size(); }
    // Every key with its value, in order.
    const std::vector<std::pair<std::string, Value>>& entries() const { return entries_; }

    // Every pair as texts, in order.
    std::vector<std::pair<std::string, std::string>> pairs() const;
    // key=value pairs joined by "&", keys and values percent-encoded (UTF-8
    // bytes other than A-Z a-z 0-9 - . _ ~ become %XX, a space is %20).
    std::string formBody() const;

    static std::string valueText(const Value& value);

private:
    std::vector<std::pair<std::string, Value>> entries_;
};

} // namespace vk
