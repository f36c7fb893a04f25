#include <gtest/gtest.h>

#include <random>
#include <string>

#include <openssl/evp.h>

#include "platform/crypto/Base64.h"

using vk::crypto::base64Decode;
using vk::crypto::base64Encode;

TEST(CryptoBase64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(base64Decode(encoded), plain);
    }
    EXPECT_EQ(base64Encode(std::string("\xfb\xff", 2)), "+/8=");
}

TEST(CryptoBase64, LongInputAcrossChunksMatchesOneShotEncoding) {
    std::mt19937 random(7);
    std::string bytes(100003, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    std::string reference(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(reference.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    reference.resize(static_cast<std::size_t>(n));
    const std::string encoded = base64Encode(bytes);
    EXPECT_EQ(encoded, reference);
    EXPECT_EQ(base64Decode(encoded), bytes);
}

TEST(CryptoBase64, DecodeSkipsLineBreaksAndRefusesEverythingElse) {
    EXPECT_EQ(base64Decode("Zm9v\nYmFy\r\n"), "foobar");
    EXPECT_EQ(base64Decode("Zm9v YmE="), "fooba");
    const char* bad[] = {"Zm9", "Zg", "Zg=", "Z", "Zm9v!", "Zm9v-Zg==", "Zg==Zg==", "Zg=a", "====", "Zm9v\x80"};
    for (const char* text : bad) EXPECT_FALSE(base64Decode(text)) << text;
}
