#include <gtest/gtest.h>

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
              (std::vector<std::string>{"阿四", "白五", "曾七", "李八", "张三", "赵六"}))
        << "曾 sorts by its common reading ceng";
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

TEST(NameCollationTest, MixedNamesChineseFirstThenLatinThenTheNameless) {
    NameCollation collation("zh_CN");
    std::vector<AddressBookPerson> people{
        person(1, "", ""),           person(2, "Zoe", ""),   person(3, "赵", ""),
        person(4, "", "", "Acme"),   person(5, "bob", ""),   person(6, "阿", ""),
        person(7, "Alice", ""),      person(8, "", "白"),    person(9, "", "", "中国移动"),
    };
    collation.sort(people, NameOrder::LastNameFirst);
    std::vector<std::int64_t> ids;
    for (const auto& p : people) ids.push_back(p.recordId);
    // 阿 白 赵 中国移动 | Acme Alice bob Zoe | nameless
    EXPECT_EQ(ids, (std::vector<std::int64_t>{6, 8, 3, 9, 4, 7, 5, 2, 1}));
}

TEST(NameCollationTest, EqualNamesKeepRecordIdOrder) {
    NameCollation collation("zh_CN");
    std::vector<AddressBookPerson> people{person(9, "王", "五"), person(3, "王", "五"), person(5, "王", "五")};
    collation.sort(people, NameOrder::LastNameFirst);
    EXPECT_EQ(people[0].recordId, 3);
    EXPECT_EQ(people[1].recordId, 5);
    EXPECT_EQ(people[2].recordId, 9);
}
