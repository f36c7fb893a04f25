// What of a page the web view lays out: the bounds on its nesting, its
// tables' spans and grids, its layout budget, and the page without its
// own styles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/WebPageBounds.h"

namespace vk::test {
namespace {

// Returns text joined times times; a count of zero or less gives an empty string.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Colspan is clamped to 1000. Rowspan is clamped to the rows left in the table, its own row
// included: in a one-row table it becomes 1. In the third case the cell in the first of three rows
// gets 3 and the one in the second row gets 2. An attribute's name case and quote marks are kept,
// white space in its value is dropped, and a value that is no number becomes 1.
TEST(WebPageBoundsTest, SpansAreClampedAsBrowsersClampThem) {
    struct Case {
        const char* name;
        std::string html, bounded;
    };
    const std::vector<Case> cases = {
        {"a million columns and rows in a table of one row",
         "<table><tr><td colspan=1000000 rowspan=1000000>x</td></tr></table>",
         "<table><tr><td colspan=1000 rowspan=1>x</td></tr></table>"},
        {"quoted, in capitals, with white space",
         R"(<TABLE><TR><TD COLSPAN=" 2000" RowSpan='70000'>x</TD></TR></TABLE>)",
         R"(<TABLE><TR><TD COLSPAN="1000" RowSpan='1'>x</TD></TR></TABLE>)"},
        {"rows down to the table's last row",
         "<table><tr><td rowspan=9>a<td>b<tr><td rowspan=9>c<tr><td>d</table>",
         "<table><tr><td rowspan=3>a<td>b<tr><td rowspan=2>c<tr><td>d</table>"},
        {"spans within the clamps stay", "<table><tr><th colspan=3 rowspan=2>a<tr><td>b<tr><td>c</table>",
         "<table><tr><th colspan=3 rowspan=2>a<tr><td>b<tr><td>c</table>"},
        {"a span that is no number reads as one", "<table><tr><td colspan=x>a</table>",
         "<table><tr><td colspan=1>a</table>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebPageBounds::bound(c.html).html, c.bounded);
    }
}

// The grid is counted as the sum of cells times spans over the whole page. 200 rows spanning 1,000
// columns make 200,000, so every span drops to 1. The wide table is 1,001 columns by 101 rows,
// 101,101 cells even with spans of one, so its tags go too. Each half is 60,000 cells and fits
// alone, but not twice.
TEST(WebPageBoundsTest, ATableWhoseGridDoesNotFitLosesItsSpansThenItsTags) {
    // 200 rows of a cell spanning 1,000 columns: a grid of 200,000 cells;
    // with spans of one, 200.
    const std::string spanned = "<table>" + repeat("<tr><td colspan=1000>r</td></tr>", 200) + "</table>";
    EXPECT_EQ(WebPageBounds::bound(spanned).html,
              "<table>" + repeat("<tr><td colspan=1>r</td></tr>", 200) + "</table>");

    // A row of 1,001 cells over 100 rows: too large a grid whatever its
    // spans. Its cells are laid out flat; a table after it keeps its own.
    const std::string wide = "<table><tr>" + repeat("<td>c", 1001) + repeat("<tr><td>r", 100) + "</table>";
    const std::string after = "<table><tr><td colspan=2>a</td></tr></table>";
    // Only the table, tr and td tags are removed, end tags included; the cell texts remain in
    // order, with nothing put between them.
    EXPECT_EQ(WebPageBounds::bound(wide + after).html, repeat("c", 1001) + repeat("r", 100) + after);

    // The budget is the page's: two tables that fit one by one do not
    // both fit.
    const std::string half = "<table>" + repeat("<tr><td colspan=1000>h</td></tr>", 60) + "</table>";
    EXPECT_EQ(WebPageBounds::bound(half + half).html,
              half + "<table>" + repeat("<tr><td colspan=1>h</td></tr>", 60) + "</table>");
}

// Depth counts table cells, th as well as td. A table inside six nested cells keeps its tags, and
// one in a seventh keeps only its text. Inline elements lose their tags once sixteen inline
// elements enclose them, and enclosing divs do not add to that count. Depth falls again as
// elements close, so a table after the deep ones keeps its tags.
TEST(WebPageBoundsTest, NestingPastItsDepthIsLaidOutFlat) {
    struct Case {
        const char* name;
        std::string html, bounded;
    };
    const std::string sixTables = repeat("<table><tr><td>", 6);
    const std::string sixEnds = repeat("</td></tr></table>", 6);
    const std::string sixteenSpans = repeat("<span>", 16);
    const std::string sixteenEnds = repeat("</span>", 16);
    const std::vector<Case> cases = {
        {"tables in six cells keep their tags, in seven they lose them",
         sixTables + "<table><tr><td>深</td></tr></table>" + sixEnds, sixTables + "深" + sixEnds},
        {"tables after the deep ones keep theirs", sixTables + "<table><tr><td>深</td></tr></table>" + sixEnds +
                                                       "<table><tr><td>后</td></tr></table>",
         sixTables + "深" + sixEnds + "<table><tr><td>后</td></tr></table>"},
        {"header cells count as cells", repeat("<table><tr><th>", 6) + "<table><tr><td>x</table>" + sixEnds,
         repeat("<table><tr><th>", 6) + "x" + sixEnds},
        {"inline elements in sixteen others lose their tags",
         sixteenSpans + "<b><span>x</span></b>" + sixteenEnds, sixteenSpans + "x" + sixteenEnds},
        {"blocks do not count as inline", repeat("<div>", 20) + sixteenSpans + "<a>x</a>" + sixteenEnds +
                                              repeat("</div>", 20),
         repeat("<div>", 20) + sixteenSpans + "x" + sixteenEnds + repeat("</div>", 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebPageBounds::bound(c.html).html, c.bounded);
    }
}

// 60,000 words fit but 100,000 do not, and 40,000 Chinese characters fit. 5,000 paragraphs fit but
// 20,000 do not. 20,000 words fit inside one table but not inside two nested tables, so nesting
// adds to the cost of the text it holds.
TEST(WebPageBoundsTest, WhereTheLayoutBudgetRunsOutThePageEnds) {
    struct Case {
        const char* name;
        std::string html;
        bool whole;
    };
    const std::vector<Case> cases = {
        {"60,000 words", repeat("word ", 60000), true},
        {"100,000 words", repeat("word ", 100000), false},
        {"40,000 Chinese characters", repeat("字", 40000), true},
        {"20,000 paragraphs", repeat("<p>x", 20000), false},
        {"5,000 paragraphs", repeat("<p>x", 5000), true},
        {"words inside two tables", "<table><tr><td><table><tr><td>" + repeat("w ", 20000) + "</table></table>", false},
        {"words inside one table", "<table><tr><td>" + repeat("w ", 20000) + "</table>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bounded = WebPageBounds::bound(c.html);
        // cut is set exactly when the page was shortened.
        EXPECT_EQ(bounded.cut, !c.whole);
        if (c.whole) {
            EXPECT_EQ(bounded.html, c.html);
        } else {
            EXPECT_LT(bounded.html.size(), c.html.size());
            // A compare result of 0 means the bounded page is the first bytes of the original: a
            // cut only drops the tail and never rewrites what comes before it.
            EXPECT_EQ(c.html.compare(0, bounded.html.size(), bounded.html), 0) << "the page's beginning shows";
        }
    }
}

// Without styles, the stylesheet link, the style element and every style attribute are removed.
// The space before a removed attribute stays, as in "<body >". Class, src and colspan are kept.
TEST(WebPageBoundsTest, WithoutItsStylesThePageKeepsItsContent) {
    WebPageBounds::Options plain;
    plain.withoutStyles = true;
    const std::string html =
        R"(<head><link rel="stylesheet" href="a.css"><style>div { float: left }</style></head>)"
        R"(<body style="margin:0"><div class="x" style="display:inline-block">a<img src="p.png" style="width:9px">)"
        R"(<table><tr><td colspan=2 style="width:5px">b</td></tr></table></div></body>)";
    EXPECT_EQ(WebPageBounds::bound(html, plain).html,
              R"(<head></head><body ><div class="x" >a<img src="p.png" >)"
              R"(<table><tr><td colspan=2 >b</td></tr></table></div></body>)");
    const auto styled = WebPageBounds::bound(html);
    // With the default options the page comes back unchanged. The counts then cover its single CSS
    // rule and its nine elements: head, link, style, body, div, img, table, tr and td.
    EXPECT_EQ(styled.html, html);
    EXPECT_EQ(styled.styleRules, 1u);
    EXPECT_EQ(styled.elements, 9u);
}

} // namespace
} // namespace vk::test
