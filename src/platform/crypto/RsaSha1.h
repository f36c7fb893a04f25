#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace vk::crypto {

enum class SignError {
    KeyUnreadable,  // not a PEM private key, encrypted, or not RSA
    KeyCheckFailed, // the key's parts do not agree
    SignFailed,
};

// RSASSA-PKCS1-v1_5 with SHA-1 over `bytes`, with the RSA private key given
// as unencrypted PEM text (PKCS#8 "PRIVATE KEY" or PKCS#1 "RSA PRIVATE KEY")
// held in memory; the key is checked before use. Returns the signature as
// standard Base64 (no line breaks), or why there is none. Nothing here logs,
// stores or copies the key text.
Result<std::string, SignError> rsaSha1SignBase64(std::string_view bytes, std::string_view pemPrivateKey);

// An RSA private key read from unencrypted PEM text and checked once, kept
// in memory for repeated RSASSA-PKCS1-v1_5 SHA-1 signatures. Copies share
// the key.
class RsaSha1PrivateKey {
public:
    // Nothing, with `error` (when given) set, for a key that cannot be read
    // or fails its check.
    static std::optional<RsaSha1PrivateKey> read(std::string_view pemPrivateKey, SignError* error = nullptr);
    // The signature of `bytes` as standard Base64 (no line breaks).
    std::optional<std::string> signBase64(std::string_view bytes) const;
    // The public half as PEM text ("PUBLIC KEY", SubjectPublicKeyInfo), as
    // rsaSha1VerifyBase64 takes it.
    std::optional<std::string> publicKeyPem() const;

private:
    struct Key;
    explicit RsaSha1PrivateKey(std::shared_ptr<const Key> key) : key_(std::move(key)) {}
    std::shared_ptr<const Key> key_;
};

// Whether `signatureBase64` is a valid RSASSA-PKCS1-v1_5 SHA-1 signature of
// `bytes` under the public key in PEM text ("PUBLIC KEY", SubjectPublicKeyInfo).
bool rsaSha1VerifyBase64(std::string_view bytes, std::string_view signatureBase64, std::string_view pemPublicKey);

} // namespace vk::crypto
