/*
 * Checks VendorIdentifier::make, which turns a vendor and a machine identifier into an uppercase
 * UUID text. The result is version 5 and stable for a given pair, or version 4 and new on each
 * call when the machine identifier is empty. forVendor applies it to this machine. kUuid matches
 * the canonical form with variant digit 8 to B and captures the version digit.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>

#include "platform/device/VendorIdentifier.h"

namespace vk {
namespace {

const std::regex kUuid("[0-9A-F]{8}-[0-9A-F]{4}-([45])[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");

// The UUID's version digit, or 0 when the text is not a UUID.
int versionOf(const std::string& text) {
    std::smatch match;
    // The capture can only be 4 or 5, so stoi always gets a digit.
    return std::regex_match(text, match, kUuid) ? std::stoi(match[1]) : 0;
}

TEST(VendorIdentifier, OneMachineAndVendorAlwaysGiveTheSameIdentifierAndOthersAnother) {
    const std::string machine = "0123456789abcdef0123456789abcdef";
    const std::string id = VendorIdentifier::make("com.example", machine);
    EXPECT_EQ(versionOf(id), 5) << id;
    EXPECT_EQ(VendorIdentifier::make("com.example", machine), id);
    EXPECT_NE(VendorIdentifier::make("com.other", machine), id);
    EXPECT_NE(VendorIdentifier::make("com.example", "fedcba9876543210fedcba9876543210"), id);
    // Vendor and machine stay apart: moving a character across gives another one.
    EXPECT_NE(VendorIdentifier::make("com.example0", machine.substr(1)), id);
    std::string hex;
    for (char c : machine) hex.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    // The machine's first eight hex digits, uppercased as in the UUID, must not appear in the
    // identifier.
    EXPECT_EQ(id.find(hex.substr(0, 8)), std::string::npos) << "the machine's identifier is not shown";
}

TEST(VendorIdentifier, WithoutAMachineIdentifierEachIsRandom) {
    std::set<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        const std::string id = VendorIdentifier::make("com.example", "");
        EXPECT_EQ(versionOf(id), 4) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST(VendorIdentifier, ThisMachineGivesOneStableIdentifier) {
    const std::string id = VendorIdentifier::forVendor("com.example");
    EXPECT_NE(versionOf(id), 0) << id;
    // Only a version 5 result is repeatable; a machine without an identifier gets a random version
    // 4 one, so stability is checked only in the first case.
    if (versionOf(id) == 5) {
        EXPECT_EQ(VendorIdentifier::forVendor("com.example"), id);
    }
}

} // namespace
} // namespace vk
