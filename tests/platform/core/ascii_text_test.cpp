#include <gtest/gtest.h>

#include <string>

#include "platform/core/AsciiText.h"

namespace vk {
namespace {

// Header values and tag names change case and lose their outer white space;
// the bytes of UTF-8 text (every one of them >= 0x80) are never touched.
TEST(AsciiText, OnlyAsciiLettersChangeCaseAndOnlyOuterWhiteSpaceGoes) {
    struct Case {
        std::string text;
        std::string lower;
        std::string trimmed;
    } cases[] = {
        {"", "", ""},
        {"Cache-Control: NO-STORE", "cache-control: no-store", "Cache-Control: NO-STORE"},
        {" \t\r\n JavaScript:void(0) \n", " \t\r\n javascript:void(0) \n", "JavaScript:void(0)"},
        {"  \t\n ", "  \t\n ", ""},
        {"\xC3\x84pfel \xE5\x95\x86\xE5\x9F\x8E", "\xC3\x84pfel \xE5\x95\x86\xE5\x9F\x8E",
         "\xC3\x84pfel \xE5\x95\x86\xE5\x9F\x8E"},
        {"\xC2\xA0 middle  space \xC2\xA0", "\xC2\xA0 middle  space \xC2\xA0", "\xC2\xA0 middle  space \xC2\xA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(asciiLower(c.text), c.lower);
        EXPECT_EQ(asciiTrimmed(c.text), c.trimmed);
    }
}

} // namespace
} // namespace vk
