#include <gtest/gtest.h>

#include <string>

#include "uncalled/Base64Helpers.h"

using namespace std::string_literals;
using vk::Base64;
using vk::Base64Helpers;

TEST(Base64Helpers, EncodingWithAndWithoutLines) {
    EXPECT_EQ(Base64Helpers::base64Encoding("foobar"), "Zm9vYmFy");
    EXPECT_EQ(Base64Helpers::base64Encoding("\xfb\xff\xfe"s), "+//+");
    EXPECT_EQ(Base64Helpers::base64Encoding(""), "");

    const std::string bytes57(57, 'a');
    const std::string line = Base64Helpers::base64Encoding(bytes57);
    ASSERT_EQ(line.size(), 76u);
    EXPECT_EQ(Base64Helpers::base64EncodingWithLineLength(bytes57, 76), line + "\n");
    EXPECT_EQ(Base64Helpers::base64EncodingWithLineLength("", 76), "");
    EXPECT_EQ(Base64Helpers::base64EncodingWithLineLength(bytes57, 0), line);

    const struct {
        std::string data;
        std::size_t length;
        const char* text;
    } cases[] = {
        {"foobar", 4, "Zm9v\nYmFy\n"},
        {"foobar", 5, "Zm9vYmFy\n"},     // a group that passes the length ends the line
        {"foobar", 3, "Zm9v\nYmFy\n"},
        {"foobarx", 8, "Zm9vYmFy\neA=="},      // a short last line keeps no line feed
        {"foobarxy", 12, "Zm9vYmFyeHk=\n"},
        {"foobarxy", 13, "Zm9vYmFyeHk="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Helpers::base64EncodingWithLineLength(c.data, c.length), c.text) << c.data << "/" << c.length;
    }
}

TEST(Base64Helpers, ForgivingDecodeTable) {
    const struct {
        std::optional<std::string> text;
        std::string bytes;
    } cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"Zm9vYmFy", "foobar"},
        {"Zm9v\nYm Fy!", "foobar"},      // characters outside the alphabet skipped
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Z=", "d"},                      // one pending character: one byte of its six bits
        {"Zm9vYg==Zm9v", "foob"},         // the first "=" ends decoding
        {"Zm9vYm", "foo"},                // incomplete last group without "=" dropped
        {"Zm9vYmE", "foo"},
        {"Zm9v中", ""},                    // not ASCII: empty
        {"=Zm9v", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Helpers::dataWithBase64EncodedString(c.text), c.bytes) << c.text.value_or("<nil>");
    }
}

TEST(Base64Helpers, StrictDecodeTable) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"Zm9vYmFy", "foobar"},
        {"Zm9v\r\nYmFy\n", "foobar"},    // CR LF pairs and lone LF skipped
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm8", "fo"},                    // a last group of 3 without "="
        {"Zg", "f"},
        {"Zm9vY", ""},                    // one character left over
        {"Zm9v\rYmFy", ""},               // a lone CR
        {"Zm9v YmFy", ""},                // a space
        {"Zg===", ""},                    // more than two "="
        {"Zg==Zg==", ""},                 // "=" not at the end
        {"Zm9v!", ""},
        {"Zm9v中", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::decodeString(c.text), c.bytes) << c.text;
    }
}
