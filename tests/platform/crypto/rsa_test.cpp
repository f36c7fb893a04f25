#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "platform/crypto/RsaSha1.h"

using vk::crypto::rsaSha1SignBase64;
using vk::crypto::rsaSha1VerifyBase64;
using vk::crypto::SignError;

namespace {

// Keys are made here at test time; none is kept in the repository.
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Key makeRsa(unsigned bits) { return Key(EVP_RSA_gen(bits), EVP_PKEY_free); }

template <class Write>
std::string pem(Write write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    EXPECT_EQ(write(bio.get()), 1);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(n));
}

std::string pkcs8(EVP_PKEY* k) {
    return pem([k](BIO* b) { return PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr); });
}
std::string pkcs1(EVP_PKEY* k) {
    return pem([k](BIO* b) { return PEM_write_bio_PrivateKey_traditional(b, k, nullptr, nullptr, 0, nullptr, nullptr); });
}
std::string publicPem(EVP_PKEY* k) {
    return pem([k](BIO* b) { return PEM_write_bio_PUBKEY(b, k); });
}

// The same PEM with its Base64 body wrapped at another line length.
std::string rewrap(const std::string& text, std::size_t width) {
    const auto bodyStart = text.find('\n') + 1;
    const auto endMarker = text.find("-----END");
    std::string body;
    for (std::size_t i = bodyStart; i < endMarker; ++i) {
        if (text[i] != '\n') body += text[i];
    }
    std::string out = text.substr(0, bodyStart);
    for (std::size_t i = 0; i < body.size(); i += width) out += body.substr(i, width) + "\n";
    return out + text.substr(endMarker);
}

// A key whose modulus does not match its primes.
std::string inconsistentKey(EVP_PKEY* a, EVP_PKEY* b) {
    auto get = [](EVP_PKEY* k, const char* name) {
        BIGNUM* bn = nullptr;
        EXPECT_EQ(EVP_PKEY_get_bn_param(k, name, &bn), 1) << name;
        return std::unique_ptr<BIGNUM, decltype(&BN_free)>(bn, BN_free);
    };
    auto n = get(a, OSSL_PKEY_PARAM_RSA_N), e = get(a, OSSL_PKEY_PARAM_RSA_E), d = get(a, OSSL_PKEY_PARAM_RSA_D);
    auto p = get(b, OSSL_PKEY_PARAM_RSA_FACTOR1), q = get(b, OSSL_PKEY_PARAM_RSA_FACTOR2);
    auto dp = get(b, OSSL_PKEY_PARAM_RSA_EXPONENT1), dq = get(b, OSSL_PKEY_PARAM_RSA_EXPONENT2);
    auto qi = get(b, OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_D, d.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_FACTOR1, p.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_FACTOR2, q.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_EXPONENT1, dp.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_EXPONENT2, dq.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qi.get());
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* mixed = nullptr;
    EXPECT_EQ(EVP_PKEY_fromdata_init(ctx), 1);
    EXPECT_EQ(EVP_PKEY_fromdata(ctx, &mixed, EVP_PKEY_KEYPAIR, params), 1);
    Key owned(mixed, EVP_PKEY_free);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    return pkcs1(owned.get());
}

class RsaSha1Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        key = makeRsa(2048).release();
        other = makeRsa(1024).release();
    }
    static void TearDownTestSuite() {
        EVP_PKEY_free(key);
        EVP_PKEY_free(other);
    }
    static EVP_PKEY* key;
    static EVP_PKEY* other;
};
EVP_PKEY* RsaSha1Test::key = nullptr;
EVP_PKEY* RsaSha1Test::other = nullptr;

const std::string kOrder =
    "partner=\"2088000000000000\"&seller_id=\"shop@example.com\"&out_trade_no=\"A1\"&subject=\"月卡\"&total_fee=\"30.00\"";

} // namespace

TEST_F(RsaSha1Test, SignatureVerifiesUnderItsPublicKeyOnly) {
    auto signature = rsaSha1SignBase64(kOrder, pkcs8(key));
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature.value().size(), 344u); // 256 bytes in Base64, no line breaks
    EXPECT_EQ(signature.value().find('\n'), std::string::npos);
    EXPECT_TRUE(rsaSha1VerifyBase64(kOrder, signature.value(), publicPem(key)));
    EXPECT_FALSE(rsaSha1VerifyBase64(kOrder + " ", signature.value(), publicPem(key)));
    EXPECT_FALSE(rsaSha1VerifyBase64(kOrder, signature.value(), publicPem(other)));
    EXPECT_FALSE(rsaSha1VerifyBase64(kOrder, "not base64!", publicPem(key)));
    EXPECT_FALSE(rsaSha1VerifyBase64(kOrder, signature.value(), "no key"));
}

TEST_F(RsaSha1Test, ThePublicHalfOfAKeyIsItsOwnAndVerifiesItsSignatures) {
    for (const std::string& text : {pkcs8(key), pkcs1(other)}) {
        auto read = vk::crypto::RsaSha1PrivateKey::read(text);
        ASSERT_TRUE(read);
        auto half = read->publicKeyPem();
        ASSERT_TRUE(half);
        EXPECT_EQ(half->rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
        EXPECT_EQ(half->find("PRIVATE"), std::string::npos);
        auto signature = read->signBase64(kOrder);
        ASSERT_TRUE(signature);
        EXPECT_TRUE(rsaSha1VerifyBase64(kOrder, *signature, *half));
    }
    EXPECT_EQ(*vk::crypto::RsaSha1PrivateKey::read(pkcs8(key))->publicKeyPem(), publicPem(key));
    EXPECT_NE(*vk::crypto::RsaSha1PrivateKey::read(pkcs8(other))->publicKeyPem(), publicPem(key));
}

TEST_F(RsaSha1Test, SignatureIsPkcs1V15OverSha1AndDeterministic) {
    auto first = rsaSha1SignBase64(kOrder, pkcs8(key));
    auto second = rsaSha1SignBase64(kOrder, pkcs1(key));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first.value(), second.value());

    // Checked independently: recover the padded digest with the public key.
    std::string raw(256, '\0');
    ASSERT_EQ(EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()),
                              reinterpret_cast<const unsigned char*>(first.value().data()),
                              static_cast<int>(first.value().size())),
              258); // 256 bytes plus the two padding characters' zero bytes
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
    ASSERT_EQ(EVP_PKEY_verify_recover_init(ctx.get()), 1);
    ASSERT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING), 1);
    ASSERT_EQ(EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()), 1);
    unsigned char digest[64];
    size_t digestLength = sizeof digest;
    ASSERT_EQ(EVP_PKEY_verify_recover(ctx.get(), digest, &digestLength,
                                      reinterpret_cast<const unsigned char*>(raw.data()), 256),
              1);
    unsigned char expected[20];
    unsigned int expectedLength = 0;
    EVP_Digest(kOrder.data(), kOrder.size(), expected, &expectedLength, EVP_sha1(), nullptr);
    ASSERT_EQ(digestLength, 20u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(digest), 20), std::string(reinterpret_cast<char*>(expected), 20));
}

TEST_F(RsaSha1Test, KeyLinesOfAnyWidthSignAlike) {
    const std::string standard = pkcs8(key);
    auto reference = rsaSha1SignBase64(kOrder, standard);
    ASSERT_TRUE(reference);
    for (std::size_t width : {64u, 76u, 79u}) {
        auto rewrapped = rsaSha1SignBase64(kOrder, rewrap(standard, width));
        ASSERT_TRUE(rewrapped) << width;
        EXPECT_EQ(rewrapped.value(), reference.value()) << width;
    }
}

TEST_F(RsaSha1Test, UnusableKeysAreFailureValues) {
    const std::string encrypted = pem([](BIO* b) {
        return PEM_write_bio_PKCS8PrivateKey(b, key, EVP_aes_256_cbc(), nullptr, 0, nullptr, const_cast<char*>("pw"));
    });
    Key ec(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::string truncated = pkcs8(key);
    truncated.resize(truncated.size() / 2);

    struct Case {
        const char* name;
        std::string pem;
        SignError error;
    };
    const Case cases[] = {
        {"empty", "", SignError::KeyUnreadable},
        {"garbage", "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----", SignError::KeyUnreadable},
        {"truncated", truncated, SignError::KeyUnreadable},
        {"public key", publicPem(key), SignError::KeyUnreadable},
        {"encrypted (never prompts)", encrypted, SignError::KeyUnreadable},
        {"not RSA", pkcs8(ec.get()), SignError::KeyUnreadable},
        {"parts disagree", inconsistentKey(key, other), SignError::KeyCheckFailed},
    };
    for (const auto& c : cases) {
        auto signature = rsaSha1SignBase64(kOrder, c.pem);
        ASSERT_FALSE(signature) << c.name;
        EXPECT_EQ(signature.error(), c.error) << c.name;
    }
}
