/*
 * Derives the public key PEM from the private-key body held in the settings. The body is wrapped
 * as PEM and read as an RSA key. Both the PEM copy and the settings text are wiped with
 * OPENSSL_cleanse before returning, also when the key cannot be read.
 */
#include "localservice/AlipayPublicKey.h"

#include <openssl/crypto.h>

#include "pay/RSADataSigner.h"
#include "platform/crypto/RsaSha1.h"
#include "platform/storage/Settings.h"
#include "service/SettingKeys.h"

namespace vk::localservice {

std::optional<std::string> alipayPublicKeyOf(const Settings& settings) {
    auto body = settings.tryText(setting::alipayPrivateKey);
    if (!body.ok() || body.value().empty()) return std::nullopt;
    std::string pem = RSADataSigner::formatPrivateKey(body.value());
    auto key = crypto::RsaSha1PrivateKey::read(pem);
    OPENSSL_cleanse(pem.data(), pem.size());
    std::string& text = body.value();
    OPENSSL_cleanse(text.data(), text.size());
    if (!key) return std::nullopt;
    return key->publicKeyPem();
}

} // namespace vk::localservice
