#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vk {

// Why an operation failed, as a sentence that can be shown or logged. It
// never quotes a secret.
struct Failure {
    std::string message;
};

// The outcome of an operation that can fail: its value, or why there is
// none. `E` is the failure's type (Failure unless the area has a richer one,
// as the settings have).
template <class T, class E = Failure>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    // Only when !ok().
    const E& error() const { return std::get<1>(state_); }

    // The value, or `fallback` after a failure.
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }
    // The same from a result about to go: the value moves out.
    T valueOr(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }

private:
    std::variant<T, E> state_;
};

// The outcome of an operation that gives nothing back but can fail.
template <class E = Failure>
class Status {
public:
    Status() = default;
    Status(E error) : error_(std::move(error)) {}
    static Status success() { return Status(); }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when !ok().
    const E& error() const { return *error_; }

private:
    std::optional<E> error_;
};

} // namespace vk
