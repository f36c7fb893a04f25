#include "pay/RSADataSigner.h"

#include <algorithm>

#include <openssl/crypto.h>

#include "platform/core/Log.h"
#include "platform/crypto/RsaSha1.h"
#include "platform/net/Url.h"

namespace vk {

namespace {

constexpr std::size_t kPrivateKeyLineLength = 79;

// Wipes a copy of key material before its memory is given back.
struct Wiped {
    std::string text;
    ~Wiped() {
        if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    }
};

} // namespace

RSADataSigner::RSADataSigner(std::string privateKey) : privateKey_(std::move(privateKey)) {}

RSADataSigner::~RSADataSigner() {
    if (!privateKey_.empty()) OPENSSL_cleanse(privateKey_.data(), privateKey_.size());
}

std::string RSADataSigner::formatPrivateKey(std::string_view key) {
    std::string body;
    body.reserve(key.size());
    for (char c : key)
        if (c != '\r' && c != '\n') body.push_back(c);
    std::string pem = "-----BEGIN PRIVATE KEY-----\n";
    for (std::size_t at = 0; at < body.size(); at += kPrivateKeyLineLength) {
        pem.append(body, at, kPrivateKeyLineLength);
        pem.push_back('\n');
    }
    pem += "-----END PRIVATE KEY-----";
    OPENSSL_cleanse(body.data(), body.size());
    return pem;
}

std::string RSADataSigner::urlEncodedString(std::string_view text) { return Url::formEncode(std::string(text)); }

std::optional<std::string> RSADataSigner::signString(const std::string& text) const {
    const std::string_view bytes(text.data(), std::min(text.size(), text.find('\0')));
    if (!key_) {
        Wiped pem{formatPrivateKey(privateKey_)};
        crypto::SignError error{};
        key_ = crypto::RsaSha1PrivateKey::read(pem.text, &error);
        if (!key_) {
            if (error == crypto::SignError::KeyUnreadable)
                log::error("rsa_private read error : private key is NULL");
            return std::nullopt;
        }
    }
    auto signature = key_->signBase64(bytes);
    if (!signature) return std::nullopt;
    return urlEncodedString(*signature);
}

std::shared_ptr<RSADataSigner> RSASignerCreate(std::string privateKey) {
    return std::make_shared<RSADataSigner>(std::move(privateKey));
}

} // namespace vk
