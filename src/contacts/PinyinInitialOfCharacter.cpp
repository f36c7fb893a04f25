/*
 * Maps one UTF-16 unit to a grouping initial. Units inside the table's range are looked up, and
 * any other unit falls back to its low byte. The static_assert ties the table length to the range.
 */
#include "contacts/PinyinInitialOfCharacter.h"

#include <cstdint>

#include "contacts/PinyinInitialTable.h"

namespace vk {

char PinyinInitialOfCharacter(char16_t unit) {
    static_assert(pinyin::kInitialTableSize == 0x9FA6 - 0x4E00 + 1, "one entry per ideograph, then U+9FA6");
    if (unit >= pinyin::kFirstIdeograph && unit < pinyin::kFirstIdeograph + pinyin::kInitialTableSize)
        return pinyin::kInitialTable[unit - pinyin::kFirstIdeograph];
    return static_cast<char>(static_cast<std::int8_t>(unit & 0xFF));
}

} // namespace vk
