/*
 * Tests PinyinInitialOfCharacter, which maps a UTF-16 unit to the lowercase initial of its pinyin
 * reading across U+4E00 to U+9FA5, and returns the unit's low byte for any other unit.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "contacts/PinyinInitialOfCharacter.h"

using namespace vk;

TEST(PinyinInitialOfCharacter, TellingIdeographsGiveTheirPinyinInitial) {
    // Several of these have more than one reading, such as 曾, 单 and 查; each expected letter is the
    // one the table gives, and 龥 is U+9FA5, the range's last unit.
    const std::pair<char16_t, char> cases[] = {
        {u'一', 'y'}, {u'中', 'z'}, {u'国', 'g'}, {u'张', 'z'}, {u'李', 'l'}, {u'王', 'w'},
        {u'曾', 'c'}, {u'乐', 'l'}, {u'单', 'd'}, {u'查', 'c'}, {u'阿', 'a'}, {u'欧', 'o'},
        {u'鹅', 'e'}, {u'解', 'j'}, {u'仇', 'c'}, {u'朴', 'p'}, {u'能', 'n'}, {u'吕', 'l'},
        {u'女', 'n'}, {u'于', 'y'}, {u'龥', 'y'},
    };
    for (const auto& [unit, initial] : cases)
        EXPECT_EQ(PinyinInitialOfCharacter(unit), initial) << "U+" << std::hex << static_cast<int>(unit);
}

TEST(PinyinInitialOfCharacter, TheTableCoversExactlyTheIdeographsWithTwentyThreeLetters) {
    std::set<char> letters;
    for (char32_t unit = 0x4E00; unit <= 0x9FA5; ++unit) {
        const char initial = PinyinInitialOfCharacter(static_cast<char16_t>(unit));
        ASSERT_TRUE(initial >= 'a' && initial <= 'z') << "U+" << std::hex << static_cast<int>(unit);
        letters.insert(initial);
    }
    const std::string all(letters.begin(), letters.end());
    // No pinyin syllable starts with i, u or v, leaving 23 letters.
    EXPECT_EQ(all, "abcdefghjklmnopqrstwxyz");
    EXPECT_EQ(letters.size(), 23u);
    // U+9FA6 is the table's last entry, the zero byte.
    EXPECT_EQ(PinyinInitialOfCharacter(0x9FA6), '\0');
}

TEST(PinyinInitialOfCharacter, OtherUnitsGiveTheirLowByte) {
    // A unit outside the range gives its low byte as a char; where char is signed, 0x00E1 gives
    // 0xE1, that is -31, and 0x4DFF, just below the range, gives -1.
    const std::pair<char16_t, int> cases[] = {
        {u'a', 'a'},    {u'Z', 'Z'},    {u'5', '5'},     {u' ', ' '},     {u'#', '#'},
        {0x0141, 'A'},  {0x0441, 'A'},  {0x0161, 'a'},   {0x00E1, -31},   {0x4DFF, -1},
        {0x9FA7, -89},  {0xD83D, 0x3D}, {0xFF08, 0x08},  {0x0000, 0},
    };
    // Compared as int, so negative bytes are reported as numbers rather than raw chars.
    for (const auto& [unit, byte] : cases)
        EXPECT_EQ(static_cast<int>(PinyinInitialOfCharacter(unit)), byte) << "U+" << std::hex << static_cast<int>(unit);
}
