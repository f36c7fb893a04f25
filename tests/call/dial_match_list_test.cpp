/*
 * Tests the search over call records and contacts that backs the dial screen's matches. setRecords
 * and setContacts hold the two lists and search keeps the typed text. Rows are read back by index,
 * with isContactRow telling the two kinds apart. Replacing either list searches again with the
 * kept text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call/DialMatchList.h"

using namespace vk;

namespace {

CallHistoryModel record(std::int64_t id, std::string name, std::string number, std::string time) {
    CallHistoryModel model;
    model.recordID = id;
    model.CallNoName = std::move(name);
    model.CallNo = std::move(number);
    model.CallTime = std::move(time);
    return model;
}

TEST(DialMatchListTest, RecordsOldestFirstThenContactsWithDuplicatesKept) {
    DialMatchList list;
    list.setRecords({
        record(1, "张三", "13800138000", "2026-12-01 09:00:00"),
        record(2, "中国移动客服", "10086", "2026-12-02 09:00:00"),
        record(3, "张三", "13800138000", "2026-12-03 09:00:00"),
        record(4, "陌生人", "15913800000", "2026-12-04 09:00:00"),
    });
    // One contact has no name, one has an empty number, and one repeats a record's number.
    list.setContacts({{"李四", "13812345678"}, {std::nullopt, "01013800"}, {"王五", ""}, {"张三", "13800138000"}});

    struct Row {
        std::string name;
        std::string number;
        std::string time;  // "" for a contact
    };
    struct Case {
        std::string typed;
        std::vector<Row> rows;
    };
    // A row matches when the typed digits appear anywhere in its number: "138" is found at the
    // fifth digit of 15913800000 and in the middle of 01013800. Matching records come first in the
    // order they were set, then matching contacts, and a contact repeating a record still shows.
    // Empty text matches nothing, and the contact with an empty number never matches.
    const Case cases[] = {
        {"138",
         {{"张三", "13800138000", "2026-12-01 09:00:00"},
          {"张三", "13800138000", "2026-12-03 09:00:00"},
          {"陌生人", "15913800000", "2026-12-04 09:00:00"},
          {"李四", "13812345678", ""},
          {"", "01013800", ""},
          {"张三", "13800138000", ""}}},
        {"10086", {{"中国移动客服", "10086", "2026-12-02 09:00:00"}}},
        {"999", {}},
        {"", {}},
        {"0101", {{"", "01013800", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed " + c.typed);
        list.search(c.typed);
        ASSERT_EQ(list.count(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const CallHistoryModel row = list.rowAt(i);
            // A contact without a name reads as an empty name.
            EXPECT_EQ(row.CallNoName.value_or(""), c.rows[i].name) << i;
            EXPECT_EQ(row.CallNo, c.rows[i].number) << i;
            EXPECT_EQ(row.CallTime, c.rows[i].time) << i;
            // Contact rows are exactly the rows without a call time.
            EXPECT_EQ(list.isContactRow(i), c.rows[i].time.empty()) << i;
        }
    }
    // Out of range: an empty row, never a crash.
    EXPECT_EQ(list.rowAt(99).CallNo, "");

}

// Replacing the records or the contacts searches them again for the last
// text: the rows stand for what is held, never for what was replaced.
TEST(DialMatchListTest, ReplacedListsAreSearchedAgainForTheLastText) {
    DialMatchList list;
    list.setRecords({record(1, "中国移动客服", "10086", "2026-12-02 09:00:00")});
    list.setContacts({{"李四", "13812345678"}});
    list.search("10086");
    ASSERT_EQ(list.count(), 1u);

    // The new record list is searched at once with the kept text, so the added record shows
    // without another search.
    list.setRecords({record(1, "中国移动客服", "10086", "2026-12-02 09:00:00"),
                     record(5, "中国移动客服", "10086", "2026-12-05 09:00:00")});
    EXPECT_EQ(list.text(), "10086");
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.rowAt(1).recordID, 5);
    EXPECT_EQ(list.rowAt(1).CallTime, "2026-12-05 09:00:00");

    list.setContacts({{"客服", "10086"}, {"王五", "13900000000"}});
    // Contacts follow the records, so the matching contact lands at index 2.
    ASSERT_EQ(list.count(), 3u);
    EXPECT_TRUE(list.isContactRow(2));
    EXPECT_EQ(list.rowAt(2).CallNoName.value_or(""), "客服");

    // Fewer records than rows before: no row is left pointing past them.
    list.setRecords({});
    list.setContacts({});
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.rowAt(0).CallNo, "");

    // The kept text is now empty, which matches nothing, so new records add no rows.
    list.search("");
    list.setRecords({record(6, "张三", "13800138000", "2026-12-06 09:00:00")});
    EXPECT_EQ(list.count(), 0u);
}

} // namespace
