#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pay/DataSigner.h"
#include "platform/crypto/RsaSha1.h"

namespace vk {

// Signs order texts with the merchant's RSA private key: RSASSA-PKCS1-v1_5
// over SHA-1 of the text's UTF-8 bytes (up to a first NUL), Base64, then
// percent-escaped. The key is the Base64 body of an unencrypted PKCS#8 key;
// it stays in memory (never a file, a log or an error message). The key is
// read and checked at the first signature and kept for the next ones.
class RSADataSigner : public DataSigner {
public:
    explicit RSADataSigner(std::string privateKey);
    ~RSADataSigner() override;

    std::string algorithmName() const override { return "RSA"; }
    // Nothing when the key cannot be read, fails its check, or signing fails
    // (an unreadable key is logged, without the key).
    std::optional<std::string> signString(const std::string& text) const override;

    // The PEM text of a key body: the PKCS#8 "PRIVATE KEY" markers around
    // the key's characters (CR and LF dropped) in lines of 79, each ended by
    // a newline; no newline after the end marker.
    static std::string formatPrivateKey(std::string_view key);
    // Every byte but ASCII letters, digits and "-", "_", ".", "~" as %XX.
    static std::string urlEncodedString(std::string_view text);

    // Whether this signer holds exactly that key text.
    bool holdsKey(std::string_view privateKey) const { return privateKey == privateKey_; }

private:
    std::string privateKey_;
    mutable std::optional<crypto::RsaSha1PrivateKey> key_;
};

// A new signer holding a copy of the key.
std::shared_ptr<RSADataSigner> RSASignerCreate(std::string privateKey);

} // namespace vk
