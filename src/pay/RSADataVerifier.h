#pragma once

#include <string>
#include <string_view>

#include "pay/DataSigner.h"

namespace vk {

// Checks an RSA-SHA1 (PKCS#1 v1.5) signature, given in standard Base64, of
// a text's UTF-8 bytes with a public key given as the Base64 body of a
// SubjectPublicKeyInfo. Everything stays in memory.
class RSADataVerifier : public DataVerifier {
public:
    explicit RSADataVerifier(std::string publicKey) : publicKey_(std::move(publicKey)) {}

    std::string algorithmName() const override { return "RSA"; }
    // false for a missing or unreadable key, bad Base64 or a wrong signature.
    bool verifyString(const std::string& text, const std::string& signature) const override;

    // The PEM text of a public key body: the "PUBLIC KEY" markers around the
    // key's characters (CR and LF dropped) in lines of 76.
    static std::string formatPublicKey(std::string_view key);

private:
    std::string publicKey_;
};

} // namespace vk
