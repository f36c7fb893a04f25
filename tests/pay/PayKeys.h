#pragma once

// Throwaway RSA keys made by the tests, in the forms the app's settings
// hold them: the Base64 body of a PKCS#8 private key and of a public key.

#include <map>
#include <memory>
#include <string>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace vk::test {

struct TestKey {
    std::string privateBody;  // one line, no markers
    std::string publicBody;
    std::string privatePem;   // as OpenSSL writes it
    std::string publicPem;
};

namespace detail {

inline std::string bioText(BIO* bio) {
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(length));
}

// The Base64 between the marker lines, without line breaks.
inline std::string pemBody(const std::string& pem) {
    std::string body;
    size_t start = pem.find('\n') + 1;
    size_t end = pem.find("-----END");
    for (size_t i = start; i < end; ++i)
        if (pem[i] != '\n' && pem[i] != '\r') body.push_back(pem[i]);
    return body;
}

} // namespace detail

// A fresh key of that many bits, made once per size for the whole program.
inline const TestKey& testKey(unsigned bits = 1024) {
    static std::map<unsigned, TestKey> made;
    auto found = made.find(bits);
    if (found != made.end()) return found->second;
    EVP_PKEY* key = EVP_RSA_gen(bits);
    TestKey result;
    BIO* priv = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
    result.privatePem = detail::bioText(priv);
    BIO_free(priv);
    BIO* pub = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(pub, key);
    result.publicPem = detail::bioText(pub);
    BIO_free(pub);
    EVP_PKEY_free(key);
    result.privateBody = detail::pemBody(result.privatePem);
    result.publicBody = detail::pemBody(result.publicPem);
    return made.emplace(bits, std::move(result)).first->second;
}

} // namespace vk::test
