#include <gtest/gtest.h>

#include <algorithm>

#include <unicode/unistr.h>

#include "platform/device/NameCollation.h"

using namespace vk;

namespace {

AddressBookPerson person(std::int64_t id, std::string last, std::string first, std::string organization = "") {
    AddressBookPerson p;
    p.recordId = id;
    p.lastName = std::move(last);
    p.firstName = std::move(first);
    p.organization = std::move(organization);
    return p;
}

std::vector<std::string> names(const std::vector<AddressBookPerson>& people, NameOrder order) {
    std::vector<std::string> out;
    for (const auto& p : people) out.push_back(p.compositeName(order));
    return out;
}

} // namespace

TEST(NameCollationTest, ChineseFamilyNamesSortByPinyin) {
    NameCollation collation("zh_CN");
    std::vector<AddressBookPerson> people{person(1, "赵", "六"), person(2, "张", "三"), person(3, "阿", "四"),
                                          person(4, "白", "五"), person(5, "曾", "七"), person(6, "李", "八")};
    collation.sort(people, NameOrder::LastNameFirst);
    EXPECT_EQ(names(people, NameOrder::LastNameFirst),
              (std::vector<std::string>{"阿四", "白五", "李八", "曾七", "张三", "赵六"}))
        << "曾 as a family name reads zeng";
}

TEST(NameCollationTest, FamilyNameFirstComparesFamilyThenGivenName) {
    NameCollation collation("zh_CN");
    std::vector<AddressBookPerson> people{person(1, "张", "四"), person(2, "李", "三"), person(3, "张", "三"),
                                          person(4, "张", "")};
    collation.sort(people, NameOrder::LastNameFirst);
    EXPECT_EQ(names(people, NameOrder::LastNameFirst), (std::vector<std::string>{"李三", "张", "张三", "张四"}));
}

TEST(NameCollationTest, GivenNameFirstComparesGivenNameFirst) {
    NameCollation collation("zh_CN");
    std::vector<AddressBookPerson> people{person(1, "Smith", "John"), person(2, "Adams", "Zed"),
                                          person(3, "Brown", "amy"), person(4, "Adams", "John")};
    collation.sort(people, NameOrder::FirstNameFirst);
    EXPECT_EQ(names(people, NameOrder::FirstNameFirst),
              (std::vector<std::string>{"amy Brown", "John Adams", "John Smith", "Zed Adams"}));
}

TEST(NameCollationTest, MixedNamesByLetterChineseAndLatinTogetherThenTheNameless) {
    NameCollation collation("zh_CN");
    std::vector<AddressBookPerson> people{
        person(1, "", ""),           person(2, "Zoe", ""),   person(3, "赵", ""),
        person(4, "", "", "Acme"),   person(5, "bob", ""),   person(6, "阿", ""),
        person(7, "Alice", ""),      person(8, "", "白"),    person(9, "", "", "中国移动"),
    };
    collation.sort(people, NameOrder::LastNameFirst);
    std::vector<std::int64_t> ids;
    for (const auto& p : people) ids.push_back(p.recordId);
    // A: 阿 Acme Alice | B: 白 bob | Z: 赵 中国移动 Zoe | nameless
    EXPECT_EQ(ids, (std::vector<std::int64_t>{6, 4, 7, 8, 5, 3, 9, 2, 1}));
}

TEST(NameCollationTest, FamilyNamesReadOtherwiseSortByThatReading) {
    struct Case {
        std::string family;
        char initial;
        std::string before;  // a family name just before it in that reading
        std::string after;   // and one just after
    };
    const Case cases[] = {
        {"曾", 'Z', "臧", "张"}, {"查", 'Z', "曾", "张"}, {"解", 'X', "夏", "徐"}, {"仇", 'Q', "秦", "屈"},
        {"朴", 'P', "彭", "蒲"}, {"能", 'N', "那", "倪"}, {"乐", 'Y', "余", "云"}, {"单", 'S', "沙", "孙"},
    };
    NameCollation collation("zh_CN");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(NameCollation::familyNameInitial(icu::UnicodeString::fromUTF8(c.family).char32At(0)), c.initial);
        std::vector<AddressBookPerson> people{person(1, c.after, "一"), person(2, c.family, "一"),
                                              person(3, c.before, "一")};
        collation.sort(people, NameOrder::LastNameFirst);
        EXPECT_EQ(names(people, NameOrder::LastNameFirst),
                  (std::vector<std::string>{c.before + "一", c.family + "一", c.after + "一"}));
    }
    EXPECT_EQ(NameCollation::familyNameInitial(U'张'), 0);
}

TEST(NameCollationTest, EqualNamesKeepRecordIdOrder) {
    NameCollation collation("zh_CN");
    std::vector<AddressBookPerson> people{person(9, "王", "五"), person(3, "王", "五"), person(5, "王", "五")};
    collation.sort(people, NameOrder::LastNameFirst);
    EXPECT_EQ(people[0].recordId, 3);
    EXPECT_EQ(people[1].recordId, 5);
    EXPECT_EQ(people[2].recordId, 9);
}

TEST(NameCollationTest, OrderIsTheOrderOfTheSortKeysThenRecordIds) {
    // Names whose keys share long beginnings, end inside others, or are
    // equal, in a scrambled order of ids: the order must be exactly that of
    // comparing whole keys, then ids.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"张", ""},        {"张", "三"},      {"张", "三丰"},    {"张", "三"},       {"欧阳", "修"},
        {"欧阳", ""},      {"欧阳", "修文"},  {"Smith", "John"}, {"smith", "john"}, {"Smith", "Johnny"},
        {"", ""},          {"", "😀"},        {"😀😀", ""},      {"   ", ""},        {"123", "4"},
        {"王", "建华"},    {"王", "建国"},    {"王", "建华"},    {std::string(400, 'a'), "b"},
        {std::string(400, 'a'), ""},          {std::string(400, 'a'), "b"},         {"Łukasz", "Ą"},
    };
    NameCollation collation("zh_CN");
    for (NameOrder order : {NameOrder::LastNameFirst, NameOrder::FirstNameFirst}) {
        std::vector<AddressBookPerson> people;
        for (std::size_t i = 0; i < names.size(); ++i)
            people.push_back(person(static_cast<std::int64_t>((i * 7) % names.size()) + 1, names[i].first, names[i].second,
                                    i % 5 == 0 ? "机构" : ""));
        std::vector<size_t> expected(people.size());
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
        std::sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
            const std::string ka = collation.sortKey(people[a], order), kb = collation.sortKey(people[b], order);
            return ka != kb ? ka < kb : people[a].recordId < people[b].recordId;
        });
        EXPECT_EQ(collation.order(people, order), expected) << static_cast<int>(order);
    }
}

// A phone set to Chinese lists Latin and Chinese names of a letter together,
// by the Latin name's letters and the Chinese name's pinyin: "Lee" before
// 罗 (luo), 郭 (guo) after "Garcia", "Smith" before 孙 (sun).
TEST(NameCollationTest, LatinAndChineseNamesInterleaveByTheirReading) {
    struct Case {
        std::string order;
        std::vector<std::pair<std::string, std::string>> names;  // family, given, as expected
    };
    const Case cases[] = {
        {"G", {{"Garcia", "Maria"}, {"郭", "涛"}, {"郭", "雪"}, {"Guo", "Zed"}}},
        {"L", {{"Lee", "Kevin"}, {"李", "娜"}, {"Li", "Ping"}, {"Lopez", "Ana"}, {"Lu", "Xun"}, {"罗", "刚"}}},
        {"S", {{"Smith", "Anna"}, {"孙", "丽"}, {"Sung", "Min"}}},
        // Part by part, whatever the letters' case; a name that ends first
        // before one that goes on; names read alike then Chinese first.
        {"W", {{"王", ""}, {"王", "芳"}, {"Wang", "Fang"}, {"王", "建华"}, {"王", "伟"}, {"Wang", "Wei"}, {"wang", "Xu"}}},
        // A family name read otherwise stands by that reading: 曾 zeng, 查 zha.
        {"Z", {{"Zeng", "Ann"}, {"曾", "小贤"}, {"Zha", "Bo"}, {"查", "理"}, {"Zhang", "Lee"}, {"张", "三"}}},
    };
    NameCollation collation("zh_CN");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        std::vector<AddressBookPerson> people;
        // Given in reverse, with ids that would keep that order for equal names.
        for (std::size_t i = c.names.size(); i-- > 0;)
            people.push_back(person(static_cast<std::int64_t>(c.names.size() - i), c.names[i].first, c.names[i].second));
        collation.sort(people, NameOrder::LastNameFirst);
        std::vector<std::string> expected;
        for (const auto& [family, given] : c.names)
            expected.push_back(person(0, family, given).compositeName(NameOrder::LastNameFirst));
        EXPECT_EQ(names(people, NameOrder::LastNameFirst), expected);
    }
}
