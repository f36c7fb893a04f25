// Order text, signer, verifier: the text the payment client takes and the
// signature OpenSSL's own verification accepts.

#define OPENSSL_SUPPRESS_DEPRECATED

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include "PayKeys.h"
#include "pay/MD5DataSigner.h"
#include "pay/Order.h"
#include "pay/RSADataSigner.h"
#include "pay/RSADataVerifier.h"
#include "platform/core/Log.h"
#include "platform/crypto/Base64.h"
#include "platform/net/Url.h"

namespace vk::test {
namespace {

Order fixedOrder() {
    Order order;
    order.partner = "2088000000000000";
    order.sellerID = "seller@test";
    order.outTradeNO = "VK20261214001";
    order.subject = "30元话费";
    order.body = "充值320分钟通话时长";
    order.totalFee = formatTotalFee(3000);
    order.notifyURL = "http://127.0.0.1:10080/Api/ZFBNotify.aspx";
    order.service = "mobile.securitypay.pay";
    order.paymentType = "1";
    order.inputCharset = "utf-8";
    order.itBPay = "30m";
    order.showURL = "m.test";
    return order;
}

// ---- the order text -----------------------------------------------------------------

TEST(OrderText, PairsInTheirFixedOrder) {
    struct Case {
        const char* name;
        Order order;
        std::string text;
    };
    Order noNames = fixedOrder();
    noNames.subject.reset();
    noNames.body.reset();
    Order noPartner;
    noPartner.sellerID = "s";
    noPartner.totalFee = "1.00";
    Order empties;
    empties.partner = "";
    empties.subject = "";
    Order raw;
    raw.partner = "p";
    raw.subject = "a\"b&c=d 中文";
    Order extras = fixedOrder();
    extras.appID = "app";
    extras.outContext = {{"z_first", "1"}, {"a_second", "2"}};
    extras.goodsType = "1";
    extras.rnCheck = "T";
    extras.appenv = "system=ios";

    const std::string fixedText =
        R"(partner="2088000000000000"&seller_id="seller@test"&out_trade_no="VK20261214001")"
        R"(&subject="30元话费"&body="充值320分钟通话时长"&total_fee="30.00")"
        R"(&notify_url="http://127.0.0.1:10080/Api/ZFBNotify.aspx"&service="mobile.securitypay.pay")"
        R"(&payment_type="1"&_input_charset="utf-8"&it_b_pay="30m"&show_url="m.test")";
    const std::string noNamesText =
        R"(partner="2088000000000000"&seller_id="seller@test"&out_trade_no="VK20261214001")"
        R"(&total_fee="30.00"&notify_url="http://127.0.0.1:10080/Api/ZFBNotify.aspx")"
        R"(&service="mobile.securitypay.pay"&payment_type="1"&_input_charset="utf-8"&it_b_pay="30m")"
        R"(&show_url="m.test")";
    const Case cases[] = {
        {"the fixed order", fixedOrder(), fixedText},
        {"no name and description", noNames, noNamesText},
        {"nothing set", Order{}, ""},
        {"no partner starts with &", noPartner, R"(&seller_id="s"&total_fee="1.00")"},
        {"empty texts count as set", empties, R"(partner=""&subject="")"},
        {"values go in raw", raw, "partner=\"p\"&subject=\"a\"b&c=d 中文\""},
        {"app id and extra pairs last; the rest never written", extras,
         fixedText + R"(&app_id="app"&z_first="1"&a_second="2")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.order.description(), c.text);
    }
}

TEST(OrderText, ThePriceIsAWholeNumberOfFenExactlyOrNothing) {
    struct Case {
        double price;
        std::optional<std::int64_t> fen;
        const char* text;  // the total fee written for it
    };
    const Case cases[] = {
        {0.1, 10, "0.10"},
        {30, 3000, "30.00"},
        {9.9, 990, "9.90"},
        {0.01, 1, "0.01"},
        {0, 0, "0.00"},
        {-5, -500, "-5.00"},
        {99999.99, 9999999, "99999.99"},
        {100000, 10000000, "100000.00"},
        {16777217.01, 1677721701, "16777217.01"},  // beyond single precision
        {999999999999999, 99999999999999900, "999999999999999.00"},
        {2.675, std::nullopt, ""},  // a fraction of a fen
        {0.001, std::nullopt, ""},
        {1e-30, std::nullopt, ""},
        {3.0e38, std::nullopt, ""},
        {1e16, std::nullopt, ""},
        {std::numeric_limits<double>::infinity(), std::nullopt, ""},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(priceInFen(c.price), c.fen);
        if (c.fen) {
            EXPECT_EQ(formatTotalFee(*c.fen), c.text);
        }
    }
}

TEST(OrderText, SignedTextQuotesTheEscapedSignatureAndNamesRsa) {
    EXPECT_EQ(signedOrderText(R"(partner="p")", "ab%2B%2F%3D"),
              R"(partner="p"&sign="ab%2B%2F%3D"&sign_type="RSA")");
}

// ---- the key's PEM layout -----------------------------------------------------------

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

TEST(PrivateKeyPem, LinesOf79BetweenTheMarkers) {
    struct Case {
        size_t length;
        std::vector<size_t> dataLines;
    };
    for (Case c : {Case{158, {79, 79}}, Case{160, {79, 79, 2}}, Case{79, {79}}, Case{1, {1}}, Case{0, {}},
                   Case{80, {79, 1}}}) {
        SCOPED_TRACE(c.length);
        std::string body(c.length, 'A');
        std::vector<std::string> got = lines(RSADataSigner::formatPrivateKey(body));
        ASSERT_EQ(got.size(), c.dataLines.size() + 2);
        EXPECT_EQ(got.front(), "-----BEGIN PRIVATE KEY-----");
        EXPECT_EQ(got.back(), "-----END PRIVATE KEY-----") << "no newline after the end marker";
        for (size_t i = 0; i < c.dataLines.size(); ++i) EXPECT_EQ(got[i + 1].size(), c.dataLines[i]);
    }
}

TEST(PrivateKeyPem, LineBreaksInTheSettingAreDropped) {
    const std::string body = testKey().privateBody;
    std::string broken;
    for (size_t i = 0; i < body.size(); ++i) {
        broken.push_back(body[i]);
        if (i % 64 == 63) broken += (i % 128 == 127) ? "\r\n" : "\n";
    }
    EXPECT_EQ(RSADataSigner::formatPrivateKey(broken), RSADataSigner::formatPrivateKey(body));
}

// The PEM text OpenSSL reads back for real keys of several lengths (79 is
// not its own line length), and the key it reads is the one written.
TEST(PrivateKeyPem, OpenSslReadsTheLayoutForKeysOfSeveralLengths) {
    for (unsigned bits : {1024u, 2048u, 3072u}) {
        SCOPED_TRACE(bits);
        const TestKey& key = testKey(bits);
        std::string pem = RSADataSigner::formatPrivateKey(key.privateBody);
        for (const auto& line : lines(pem)) EXPECT_LE(line.size(), 79u);
        BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        RSA* rsa = PEM_read_bio_RSAPrivateKey(bio, nullptr, nullptr, const_cast<char*>(""));
        BIO_free(bio);
        ASSERT_NE(rsa, nullptr);
        EXPECT_EQ(RSA_check_key(rsa), 1);
        EXPECT_EQ(RSA_bits(rsa), static_cast<int>(bits));
        RSA_free(rsa);
    }
}

// ---- signing ----------------------------------------------------------------------

// The signature the legacy calls give: SHA1, then RSA_sign with NID_sha1
// over the digest with the key read by PEM_read_bio_RSAPrivateKey.
std::string legacySignature(const std::string& text, const TestKey& key) {
    BIO* bio = BIO_new_mem_buf(key.privatePem.data(), static_cast<int>(key.privatePem.size()));
    RSA* rsa = PEM_read_bio_RSAPrivateKey(bio, nullptr, nullptr, const_cast<char*>(""));
    BIO_free(bio);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    std::string signature(static_cast<size_t>(RSA_size(rsa)), '\0');
    unsigned int length = 0;
    EXPECT_EQ(RSA_sign(NID_sha1, digest, SHA_DIGEST_LENGTH, reinterpret_cast<unsigned char*>(signature.data()),
                       &length, rsa),
              1);
    RSA_free(rsa);
    signature.resize(length);
    return signature;
}

bool legacyVerify(const std::string& text, const std::string& signature, const TestKey& key) {
    BIO* bio = BIO_new_mem_buf(key.publicPem.data(), static_cast<int>(key.publicPem.size()));
    RSA* rsa = PEM_read_bio_RSA_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    int ok = RSA_verify(NID_sha1, digest, SHA_DIGEST_LENGTH, reinterpret_cast<const unsigned char*>(signature.data()),
                        static_cast<unsigned int>(signature.size()), rsa);
    RSA_free(rsa);
    return ok == 1;
}

TEST(RsaSigner, SignatureOfTheFixedOrderVerifiesWithOpenSsl) {
    for (unsigned bits : {1024u, 2048u}) {
        SCOPED_TRACE(bits);
        const TestKey& key = testKey(bits);
        const std::string text = fixedOrder().description();
        auto escaped = RSASignerCreate(key.privateBody)->signString(text);
        ASSERT_TRUE(escaped);
        auto signature = crypto::base64Decode(Url::percentDecode(*escaped));
        ASSERT_TRUE(signature);
        EXPECT_EQ(signature->size(), bits / 8);
        EXPECT_TRUE(legacyVerify(text, *signature, key)) << "RSA_verify with NID_sha1 accepts it";
        EXPECT_EQ(*signature, legacySignature(text, key)) << "the same bytes as SHA1 + RSA_sign";
        EXPECT_FALSE(legacyVerify(text + " ", *signature, key)) << "and only for that text";
        EXPECT_EQ(RSASignerCreate(key.privateBody)->signString(text), escaped) << "deterministic";
    }
}

TEST(RsaSigner, EscapingLeavesOnlyUnreservedCharacters) {
    const TestKey& key = testKey();
    // Enough texts that "+", "/" and "=" each occur in some signature.
    bool plus = false, slash = false;
    for (int i = 0; i < 40; ++i) {
        const std::string text = "order " + std::to_string(i);
        auto escaped = RSASignerCreate(key.privateBody)->signString(text);
        ASSERT_TRUE(escaped);
        std::string base64 = crypto::base64Encode(legacySignature(text, key));
        plus = plus || base64.find('+') != std::string::npos;
        slash = slash || base64.find('/') != std::string::npos;
        std::string expected;
        for (char ch : base64) {
            if (ch == '+') expected += "%2B";
            else if (ch == '/') expected += "%2F";
            else if (ch == '=') expected += "%3D";
            else expected.push_back(ch);
        }
        EXPECT_EQ(*escaped, expected);
    }
    EXPECT_TRUE(plus && slash) << "the sample covered both characters";
    EXPECT_EQ(RSADataSigner::urlEncodedString("a+b/c=d~e-f_g.h !*'();:@&$,?%#[]中"),
              "a%2Bb%2Fc%3Dd~e-f_g.h%20%21%2A%27%28%29%3B%3A%40%26%24%2C%3F%25%23%5B%5D%E4%B8%AD");
}

TEST(RsaSigner, KeyWithLineBreaksSignsTheSameAsOnOneLine) {
    const TestKey& key = testKey();
    std::string wrapped;
    for (size_t i = 0; i < key.privateBody.size(); i += 64) wrapped += key.privateBody.substr(i, 64) + "\r\n";
    EXPECT_EQ(RSASignerCreate(wrapped)->signString("text"), RSASignerCreate(key.privateBody)->signString("text"));
}

TEST(RsaSigner, SignsTheTextUpToAFirstNul) {
    const TestKey& key = testKey();
    auto signer = RSASignerCreate(key.privateBody);
    EXPECT_EQ(signer->signString(std::string("abc\0def", 7)), signer->signString("abc"));
}

TEST(RsaSigner, BadKeysFailWithoutTheKeyInTheLog) {
    std::vector<std::string> logged;
    std::mutex mutex;
    log::setListener([&](const std::string& line) {
        std::lock_guard lock(mutex);
        logged.push_back(line);
    });
    const std::string body = testKey().privateBody;
    struct Case {
        const char* name;
        std::string key;
        bool logsUnreadable;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"placeholder", "FAKE-NOT-A-KEY-generate-your-own", true},
        {"truncated", body.substr(0, body.size() / 2), true},
        {"public key", testKey().publicBody, true},
        {"one character changed", body.substr(0, 200) + (body[200] == 'A' ? "B" : "A") + body.substr(201), false},
        {"a whole PEM text", testKey().privatePem, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mutex);
            logged.clear();
        }
        EXPECT_EQ(RSASignerCreate(c.key)->signString("order"), std::nullopt);
        std::lock_guard lock(mutex);
        bool unreadable = false;
        for (const auto& line : logged) {
            unreadable = unreadable || line.find("rsa_private read error : private key is NULL") != std::string::npos;
            if (c.key.size() > 16) { EXPECT_EQ(line.find(c.key.substr(8, 16)), std::string::npos) << line; }
        }
        if (c.logsUnreadable) { EXPECT_TRUE(unreadable); }
    }
    log::setListener(nullptr);
}

// ---- the other members of the family -------------------------------------------------

TEST(RsaVerifier, AcceptsOnlyTheRightSignature) {
    const TestKey& key = testKey();
    const std::string text = fixedOrder().description();
    const std::string good = crypto::base64Encode(legacySignature(text, key));
    std::string flipped = good;
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string publicKey, text, signature;
        bool valid;
    };
    const Case cases[] = {
        {"right", key.publicBody, text, good, true},
        {"right, key with line breaks", key.publicBody.substr(0, 50) + "\n" + key.publicBody.substr(50), text, good,
         true},
        {"other text", key.publicBody, text + "x", good, false},
        {"changed signature", key.publicBody, text, flipped, false},
        {"not Base64", key.publicBody, text, "%%%", false},
        {"no key", "", text, good, false},
        {"other key", testKey(2048).publicBody, text, good, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RSADataVerifier(c.publicKey).verifyString(c.text, c.signature), c.valid);
    }
    EXPECT_EQ(RSADataVerifier("k").algorithmName(), "RSA");
}

TEST(RsaVerifier, PublicKeyPemHasLinesOf76) {
    std::vector<std::string> got = lines(RSADataVerifier::formatPublicKey(std::string(160, 'B')));
    ASSERT_EQ(got.size(), 6u);  // marker, 76, 76, 8, end marker, "" after the final newline
    EXPECT_EQ(got[0], "-----BEGIN PUBLIC KEY-----");
    EXPECT_EQ(got[1].size(), 76u);
    EXPECT_EQ(got[2].size(), 76u);
    EXPECT_EQ(got[3].size(), 8u);
    EXPECT_EQ(got[4], "-----END PUBLIC KEY-----");
}

TEST(Md5Signer, SignsNothing) {
    MD5DataSigner signer;
    EXPECT_EQ(signer.algorithmName(), "MD5");
    for (const char* text : {"", "order", "中文"}) EXPECT_EQ(signer.signString(text), "");
    EXPECT_EQ(RSADataSigner("k").algorithmName(), "RSA");
}

} // namespace
} // namespace vk::test
