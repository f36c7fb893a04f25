#include "pay/RSADataVerifier.h"

#include "platform/crypto/RsaSha1.h"

namespace vk {

namespace {
constexpr std::size_t kPublicKeyLineLength = 76;
}

std::string RSADataVerifier::formatPublicKey(std::string_view key) {
    std::string body;
    for (char c : key)
        if (c != '\r' && c != '\n') body.push_back(c);
    std::string pem = "-----BEGIN PUBLIC KEY-----\n";
    for (std::size_t at = 0; at < body.size(); at += kPublicKeyLineLength) {
        pem.append(body, at, kPublicKeyLineLength);
        pem.push_back('\n');
    }
    pem += "-----END PUBLIC KEY-----\n";
    return pem;
}

bool RSADataVerifier::verifyString(const std::string& text, const std::string& signature) const {
    if (publicKey_.empty()) return false;
    return crypto::rsaSha1VerifyBase64(text, signature, formatPublicKey(publicKey_));
}

} // namespace vk
