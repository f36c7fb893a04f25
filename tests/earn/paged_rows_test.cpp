/*
 * Checks that PagedRows<std::string> files each reply's rows under the page number that reply
 * reports, and falls back to the page asked for when that number is below 1. The helpers page and
 * pages build the rows a page would hold, so a whole expected list can be compared at once. Each
 * case feeds its replies into a fresh Rows in order. It checks what every take call returned, then
 * the final rows, nextPage and noMoreData.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "earn/PagedRows.h"

namespace vk::test {
namespace {

using Rows = PagedRows<std::string>;
using Taken = Rows::Taken;

// The service's page p of a list: rows "p.1" .. "p.n".
std::vector<std::string> page(std::int64_t p, int n = 3) {
    // For example, page(2) gives "2.1", "2.2", "2.3", and n = 0 gives an empty page.
    std::vector<std::string> rows;
    for (int i = 1; i <= n; ++i) rows.push_back(std::to_string(p) + "." + std::to_string(i));
    return rows;
}

// Joins three-row pages in the given order, so pages({1, 2}) holds six rows from "1.1" to "2.3".
std::vector<std::string> pages(std::initializer_list<std::int64_t> ps) {
    std::vector<std::string> rows;
    for (auto p : ps)
        for (auto& row : page(p)) rows.push_back(row);
    return rows;
}

// asked is the page requested, said is the page the reply claims to be, and total is the page
// count it reports. taken is what take is expected to return for it.
struct Reply {
    std::int64_t asked, said, total;
    Taken taken;
};

TEST(PagedRowsTest, RepliesGoWhereTheirOwnPageSays) {
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        std::vector<std::string> rows;
        std::int64_t nextPage;
        bool noMoreData;
    };
    // Feeds the case where a reply claims the largest int64 page and total, which must be left out
    // rather than treated as a page.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {"nothing yet", {}, {}, 1, false},
        {"first of three", {{1, 1, 3, Taken::Replaced}}, pages({1}), 2, false},
        {"first is the last", {{1, 1, 1, Taken::Replaced}}, pages({1}), 2, true},
        {"three pages in turn",
         {{1, 1, 3, Taken::Replaced}, {2, 2, 3, Taken::Appended}, {3, 3, 3, Taken::Appended}},
         pages({1, 2, 3}), 4, true},
        {"pull-down after two pages starts again",
         {{1, 1, 3, Taken::Replaced}, {2, 2, 3, Taken::Appended}, {1, 1, 3, Taken::Replaced}},
         pages({1}), 2, false},
        {"pull-up answered, then the pull-down sent before it",
         {{1, 1, 3, Taken::Replaced}, {2, 2, 3, Taken::Appended}, {3, 3, 3, Taken::Appended},
          {1, 1, 3, Taken::Replaced}},
         pages({1}), 2, false},
        {"pull-down answered first, then the older pull-up's page",
         {{1, 1, 3, Taken::Replaced}, {2, 2, 3, Taken::Appended}, {1, 1, 3, Taken::Replaced},
          {3, 3, 3, Taken::LeftOut}},
         pages({1}), 2, false},
        {"the same page twice is not repeated",
         {{1, 1, 3, Taken::Replaced}, {2, 2, 3, Taken::Appended}, {2, 2, 3, Taken::Appended}},
         pages({1, 2}), 3, false},
        {"a page that goes back replaces from there on",
         {{1, 1, 3, Taken::Replaced}, {2, 2, 3, Taken::Appended}, {3, 3, 3, Taken::Appended},
          {4, 2, 3, Taken::Appended}},
         pages({1, 2}), 3, false},
        {"a gap is left out and asked again",
         {{1, 1, 3, Taken::Replaced}, {2, 5, 9, Taken::LeftOut}}, pages({1}), 2, false},
        {"a page without a number counts as the page asked",
         {{1, 1, 3, Taken::Replaced}, {2, 0, 3, Taken::Appended}, {3, -4, 3, Taken::Appended}},
         pages({1, 2, 3}), 4, true},
        {"a huge page number is left out", {{1, big, big, Taken::LeftOut}}, {}, 1, false},
        {"a page past the total is the end", {{1, 1, 3, Taken::Replaced}, {2, 2, 1, Taken::Appended}},
         pages({1, 2}), 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        for (const auto& reply : c.replies) {
            // Mirrors the fallback the cases expect: said = 0 or -4 is served as the asked page's
            // rows, so "a page without a number" ends with pages 2 and 3.
            const std::int64_t p = reply.said >= 1 ? reply.said : reply.asked;
            EXPECT_EQ(rows.take(reply.asked, reply.said, reply.total, page(p)), reply.taken)
                << "asked " << reply.asked << ", said " << reply.said;
        }
        // Compares the whole row list, so a reply that was left out or repeated shows up as extra
        // or missing rows.
        EXPECT_EQ(rows.rows(), c.rows);
        EXPECT_EQ(rows.nextPage(), c.nextPage);
        EXPECT_EQ(rows.noMoreData(), c.noMoreData);
    }
}

// Page 1 of 1 ends the data. A later page-3-of-5 reply skips page 2, so it is left out and must
// not reopen the end or add rows.
TEST(PagedRowsTest, ALeftOutReplyKeepsTheEndAsItWas) {
    Rows rows;
    rows.take(1, 1, 1, page(1));
    ASSERT_TRUE(rows.noMoreData());
    EXPECT_EQ(rows.take(3, 3, 5, page(3)), Taken::LeftOut);
    EXPECT_TRUE(rows.noMoreData()) << "a left-out page says nothing about the end";
    EXPECT_EQ(rows.rows(), pages({1}));
}

// Page 1 brings 20 rows, page 2 is empty and page 3 brings one row, giving 21 rows with page 4
// next.
TEST(PagedRowsTest, PagesOfDifferentSizesAndEmptyPagesStayInOrder) {
    Rows rows;
    rows.take(1, 1, 4, page(1, 20));
    rows.take(2, 2, 4, {});
    rows.take(3, 3, 4, page(3, 1));
    EXPECT_EQ(rows.rows().size(), 21u);
    EXPECT_EQ(rows.nextPage(), 4);
    // Page 2 again, now with rows: page 3 goes, page 2's rows follow page 1.
    rows.take(2, 2, 4, page(2, 2));
    // 20 rows of page 1 plus 2 of page 2: page 3's single row is gone because page 2 replaces
    // everything from itself on.
    ASSERT_EQ(rows.rows().size(), 22u);
    EXPECT_EQ(rows.rows()[19], "1.20");
    EXPECT_EQ(rows.rows()[20], "2.1");
    EXPECT_EQ(rows.rows()[21], "2.2");
    // After page 2 is taken again, page 3 is the next to ask for.
    EXPECT_EQ(rows.nextPage(), 3);
}

} // namespace
} // namespace vk::test
