/*
 * RSA signing and verification over SHA-1 with PKCS#1 v1.5 padding, through OpenSSL's EVP
 * interface. A private key is parsed once from PEM, checked, and held behind a shared pointer so
 * copies share it. signBase64 and publicKeyPem use that key, and rsaSha1SignBase64 reads and signs
 * in one call. Every entry point clears the thread's OpenSSL error queue on return, and OpenSSL
 * objects are held in unique_ptr with the Free deleter.
 */
#include "platform/crypto/RsaSha1.h"

#include <climits>
#include <memory>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "platform/crypto/Base64.h"

namespace vk::crypto {

namespace {

// One overload per OpenSSL type, so Owned<T> frees each object with its own free function.
struct Free {
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// Refuses every pass phrase request: an encrypted key is unreadable, and
// nothing ever prompts on a terminal.
int noPassphrase(char*, int, int, void*) { return 0; }

Owned<BIO> memoryBio(std::string_view text) {
    // BIO_new_mem_buf takes an int length, so longer text gets no BIO and the caller fails.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    return Owned<BIO>(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

bool isRsa(EVP_PKEY* key) { return EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA; }

// Leaves OpenSSL's per-thread error queue empty for whoever uses it next.
struct ErrorQueueGuard {
    ~ErrorQueueGuard() { ERR_clear_error(); }
};

} // namespace

struct RsaSha1PrivateKey::Key {
    Owned<EVP_PKEY> pkey;
};

std::optional<RsaSha1PrivateKey> RsaSha1PrivateKey::read(std::string_view pemPrivateKey, SignError* error) {
    ErrorQueueGuard guard;
    auto fail = [error](SignError reason) -> std::optional<RsaSha1PrivateKey> {
        if (error) *error = reason;
        return std::nullopt;
    };
    auto bio = memoryBio(pemPrivateKey);
    if (!bio) return fail(SignError::KeyUnreadable);
    Owned<EVP_PKEY> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassphrase, nullptr));
    // The parsed key no longer needs the BIO, so it is freed right away.
    bio.reset();
    if (!key || !isRsa(key.get())) return fail(SignError::KeyUnreadable);

    Owned<EVP_PKEY_CTX> check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    // A key that parses but fails OpenSSL's consistency check is reported separately from one that
    // cannot be read.
    if (!check || EVP_PKEY_check(check.get()) != 1) return fail(SignError::KeyCheckFailed);
    auto held = std::make_shared<Key>();
    held->pkey = std::move(key);
    return RsaSha1PrivateKey(std::move(held));
}

std::optional<std::string> RsaSha1PrivateKey::signBase64(std::string_view bytes) const {
    ErrorQueueGuard guard;
    Owned<EVP_MD_CTX> md(EVP_MD_CTX_new());
    EVP_PKEY_CTX* signing = nullptr;
    // The signing context returned here is owned by the digest context, so it is not freed on its
    // own.
    if (!md || EVP_DigestSignInit(md.get(), &signing, EVP_sha1(), nullptr, key_->pkey.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(signing, RSA_PKCS1_PADDING) != 1) {
        return std::nullopt;
    }
    std::size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The first call, with no buffer, only learns the signature size; the second writes the
    // signature and may shorten length.
    if (EVP_DigestSign(md.get(), nullptr, &length, data, bytes.size()) != 1) return std::nullopt;
    std::string signature(length, '\0');
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data, bytes.size()) != 1)
        return std::nullopt;
    signature.resize(length);
    return base64Encode(signature);
}

std::optional<std::string> RsaSha1PrivateKey::publicKeyPem() const {
    ErrorQueueGuard guard;
    Owned<BIO> out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_PUBKEY(out.get(), key_->pkey.get()) != 1) return std::nullopt;
    char* data = nullptr;
    // The data stays owned by the BIO, so it is copied out before the BIO is freed.
    const long length = BIO_get_mem_data(out.get(), &data);
    if (length <= 0 || !data) return std::nullopt;
    return std::string(data, static_cast<std::size_t>(length));
}

Result<std::string, SignError> rsaSha1SignBase64(std::string_view bytes, std::string_view pemPrivateKey) {
    SignError error = SignError::KeyUnreadable;
    auto key = RsaSha1PrivateKey::read(pemPrivateKey, &error);
    if (!key) return error;
    auto signature = key->signBase64(bytes);
    if (!signature) return SignError::SignFailed;
    return std::move(*signature);
}

bool rsaSha1VerifyBase64(std::string_view bytes, std::string_view signatureBase64, std::string_view pemPublicKey) {
    ErrorQueueGuard guard;
    auto signature = base64Decode(signatureBase64);
    // An empty or invalid Base64 signature is rejected before any key is parsed.
    if (!signature || signature->empty()) return false;
    auto bio = memoryBio(pemPublicKey);
    if (!bio) return false;
    Owned<EVP_PKEY> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, noPassphrase, nullptr));
    if (!key || !isRsa(key.get())) return false;

    Owned<EVP_MD_CTX> md(EVP_MD_CTX_new());
    EVP_PKEY_CTX* verifying = nullptr;
    if (!md || EVP_DigestVerifyInit(md.get(), &verifying, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(verifying, RSA_PKCS1_PADDING) != 1) {
        return false;
    }
    // Only a return of 1 counts as verified; 0 means a mismatch and a negative value means an
    // error, and both give false.
    return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
}

} // namespace vk::crypto
