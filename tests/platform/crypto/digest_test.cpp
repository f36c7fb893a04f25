#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Digest.h"

using namespace std::string_literals;

TEST(CryptoDigest, Md5AndSha1KnownValues) {
    struct Case {
        std::string bytes;
        const char* md5;
        const char* sha1;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"123456", "e10adc3949ba59abbe56e057f20f883e", "7c4a8d09ca3762af61e59520943dc26494f8941b"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07", "7be2d2d20c106eee0836c9bc2b939890a78e8fb3"},
        {"a\0b"s, "70350f6027bce3713f6b76473084309b", "4a3dec2d1f8245280855c42db0ee4239f917fdb8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vk::crypto::md5Hex(c.bytes), c.md5) << c.bytes;
        const auto sha = vk::crypto::sha1(c.bytes);
        EXPECT_EQ(vk::crypto::hexLower(sha.data(), sha.size()), c.sha1) << c.bytes;
    }
}

TEST(CryptoDigest, RawMd5MatchesItsHex) {
    const auto raw = vk::crypto::md5("123456");
    EXPECT_EQ(raw[0], 0xe1);
    EXPECT_EQ(raw[15], 0x3e);
    EXPECT_EQ(vk::crypto::hexLower(raw.data(), raw.size()), vk::crypto::md5Hex("123456"));
}
