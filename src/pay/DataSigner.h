#pragma once

#include <optional>
#include <string>

namespace vk {

// Signs a text for a payment client.
class DataSigner {
public:
    virtual ~DataSigner() = default;
    virtual std::string algorithmName() const = 0;
    // The signature as the payment client takes it; nothing when signing fails.
    virtual std::optional<std::string> signString(const std::string& text) const = 0;
};

// Checks a payment client's signature of a text.
class DataVerifier {
public:
    virtual ~DataVerifier() = default;
    virtual std::string algorithmName() const = 0;
    virtual bool verifyString(const std::string& text, const std::string& signature) const = 0;
};

} // namespace vk
