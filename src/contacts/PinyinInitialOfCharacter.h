#pragma once

namespace vk {

// The initial of one UTF-16 code unit for grouping names by letter:
//  - a CJK ideograph from U+4E00 to U+9FA5: the lower-case first letter of
//    its Mandarin reading in pinyin (one of 23 letters: never i, u or v);
//  - U+9FA6: the zero byte;
//  - any other unit: its low eight bits as a signed byte, so ASCII letters
//    give themselves and U+0141 gives 'A'.
char PinyinInitialOfCharacter(char16_t unit);

} // namespace vk
