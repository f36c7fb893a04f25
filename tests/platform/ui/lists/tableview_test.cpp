/*
 * Exercises TableView against a recording data source and delegate, TableRows, which serves text
 * rows from nested vectors, reuses cells under the identifier "row", and logs selections and
 * deletions. Each test fills rows->sections, and titles or index where needed, then builds a 320
 * by 440 table through makeTable and lays it out. It then checks geometry, cell reuse, selection,
 * swipe-to-delete or the section index, often driving touches through ListFinger and advancing the
 * test clock. The expected numbers follow from rows 44 points high, plain titled headers 22 high
 * and the table's 440-point height.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using namespace vk;
using vk::test::lists::ListFinger;
using vk::test::lists::textsIn;

namespace {

// Formats an index path as section.row, e.g. {0, 2} gives "0.2"; used in log entries and trace
// messages.
std::string name(const IndexPath& ip) { return std::to_string(ip.section) + "." + std::to_string(ip.row); }

// TableRows of text in sections; writes down what the table tells it.
class TableRows : public TableViewDataSource, public TableViewDelegate {
public:
    // One vector of row texts per section; numberOfSections and numberOfRows read its sizes, so
    // any change to it must be told to the table, as commitDelete does.
    std::vector<std::vector<std::string>> sections;
    // Header titles by section; sections past its end get an empty title, and
    // sectionForSectionIndexTitle searches it to map an index letter to a section.
    std::vector<std::string> titles;
    // Entries shown in the section index bar; they may name letters that match no title.
    std::vector<std::string> index;
    // Rows that canEditRow lets be swiped for delete; every other row refuses.
    std::set<IndexPath> editable;
    TableViewCell::Style style = TableViewCell::Style::Default;
    // Counts cells newly built because dequeueReusableCell gave nothing; tests compare it with how
    // many rows fit on screen to prove reuse.
    int made = 0;
    // Delegate calls in order, as "select 0.1", "deselect 0.1" or "delete 0.2".
    std::vector<std::string> log;

    int numberOfSections(TableView&) override { return int(sections.size()); }
    int numberOfRows(TableView&, int s) override {
        // Out-of-range sections, negative ones included, report zero rows instead of indexing the
        // vector.
        return s >= 0 && s < int(sections.size()) ? int(sections[size_t(s)].size()) : 0;
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& tv, const IndexPath& ip) override {
        // Asks the table for a recycled cell first; only when none is free is a new one made with
        // the current style, so made grows with the number of cells alive at once.
        auto cell = tv.dequeueReusableCell("row");
        if (!cell) {
            cell = View::make<TableViewCell>(style, "row");
            ++made;
        }
        // Indexes without bounds checks, relying on the table to ask only for rows within the
        // counts reported above.
        cell->textLabel()->setText(sections[size_t(ip.section)][size_t(ip.row)]);
        return cell;
    }
    std::string titleForHeader(TableView&, int s) override {
        return s < int(titles.size()) ? titles[size_t(s)] : std::string{};
    }
    std::vector<std::string> sectionIndexTitles(TableView&) override { return index; }
    int sectionForSectionIndexTitle(TableView&, const std::string& title, int) override {
        auto it = std::find(titles.begin(), titles.end(), title);
        // Returns the position of the matching header title, or -1 when the letter names no
        // section; the index test relies on -1 leaving the list where it is.
        return it == titles.end() ? -1 : int(it - titles.begin());
    }
    bool canEditRow(TableView&, const IndexPath& ip) override { return editable.count(ip) > 0; }
    void commitDelete(TableView& tv, const IndexPath& ip) override {
        log.push_back("delete " + name(ip));
        // The model row is erased before deleteRows is called, so the row count the table reads
        // afterwards already reflects the deletion.
        auto& rows = sections[size_t(ip.section)];
        rows.erase(rows.begin() + ip.row);
        tv.deleteRows({ip});
    }
    void didSelectRow(TableView&, const IndexPath& ip) override { log.push_back("select " + name(ip)); }
    void didDeselectRow(TableView&, const IndexPath& ip) override { log.push_back("deselect " + name(ip)); }
};

// Builds n texts prefix0 to prefix(n-1), e.g. numbered("row ", 3) gives "row 0", "row 1", "row 2".
std::vector<std::string> numbered(const std::string& prefix, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

class TableViewTest : public vk::test::TestEnvironment {
protected:
    // Builds a 320 by 440 table wired to rows as both data source and delegate; at 44 points a
    // row, exactly ten rows fill it.
    std::shared_ptr<TableView> makeTable(TableView::Style style = TableView::Style::Plain) {
        auto table = View::make<TableView>(Rect{0, 0, 320, 440}, style);
        table->setDataSource(rows);
        table->setDelegate(rows);
        return table;
    }
    // Gives a row's centre in the table's visible coordinates: rectForRow is in content
    // coordinates, so the content offset's y is subtracted before a finger uses the point.
    Point rowCentre(TableView& table, IndexPath ip) {
        Rect r = table.rectForRow(ip);
        Point o = table.contentOffset();
        return {r.midX(), r.midY() - o.y};
    }

    // Shared by the test and the table; tests set its fields before makeTable so the first layout
    // sees them.
    std::shared_ptr<TableRows> rows = std::make_shared<TableRows>();
};

TEST_F(TableViewTest, MakesCellsOnlyForVisibleRowsAndReusesThemOnScroll) {
    rows->sections = {numbered("row ", 1000)};
    auto table = makeTable();
    table->layoutIfNeeded();
    // 440 / 44 = ten rows visible at offset 0, so ten cells are made; 1000 rows of 44 give 44000
    // points of content.
    EXPECT_EQ(rows->made, 10);
    EXPECT_EQ(table->visibleCells().size(), 10u);
    EXPECT_EQ(table->contentSize().height, 44000);

    // 2200 / 44 = row 50 exactly at the top, so rows 50..59 show and the ten existing cells are
    // reused.
    table->setContentOffset({0, 2200});
    table->layoutIfNeeded();
    EXPECT_EQ(rows->made, 10);  // the ten cells came back for rows 50..59
    ASSERT_TRUE(table->cellForRow({0, 55}));
    EXPECT_EQ(table->cellForRow({0, 55})->textLabel()->text(), "row 55");
    EXPECT_FALSE(table->cellForRow({0, 0}));

    table->setContentOffset({0, 2222});  // half rows at both ends: eleven in view
    table->layoutIfNeeded();
    // Offset 2222 shows row 50 (2200..2244) down to row 60 (2640..2684), since 2222 + 440 = 2662:
    // eleven rows need one more cell.
    EXPECT_EQ(rows->made, 11);
    auto visible = table->indexPathsForVisibleRows();
    EXPECT_EQ(visible.front(), (IndexPath{0, 50}));
    EXPECT_EQ(visible.back(), (IndexPath{0, 60}));

    // A drag through the list makes no more cells than fit on the screen.
    ListFinger finger(*table);
    // The drag and sixty frames of deceleration scroll through many rows, yet the count must stay
    // at the eleven that can be partly visible at once.
    finger.drag({160, 400}, {160, 40}, 12, 0.2);
    for (int i = 0; i < 60; ++i) {
        advance(1.0 / 60);
        table->layoutIfNeeded();
    }
    EXPECT_LE(rows->made, 11);
    size_t cells = 0;
    // Counts subviews that are cells, checking that recycled cells do not pile up in the view
    // tree.
    for (auto& v : table->subviews()) cells += dynamic_cast<TableViewCell*>(v.get()) != nullptr;
    EXPECT_LE(cells, 11u);
}

TEST_F(TableViewTest, CellStylesPlaceTheirLabels) {
    using S = TableViewCell::Style;
    // Each style is checked on a 320 by 60 cell with the same texts; SCOPED_TRACE names a failing
    // style by its numeric value.
    for (S style : {S::Default, S::Value1, S::Subtitle}) {
        SCOPED_TRACE(int(style));
        auto cell = View::make<TableViewCell>(style);
        cell->setFrame({0, 0, 320, 60});
        cell->textLabel()->setText("Name");
        cell->detailTextLabel()->setText("1380000");
        cell->layoutIfNeeded();
        Rect text = cell->textLabel()->frame(), detail = cell->detailTextLabel()->frame();
        // Every style indents the main label by the 15-point margin.
        EXPECT_EQ(text.x, 15);
        switch (style) {
        case S::Default:
            // Default spans 15..305, the width less both margins, and hides the detail label.
            EXPECT_EQ(text, (Rect{15, 0, 290, 60}));
            EXPECT_TRUE(cell->detailTextLabel()->isHidden());
            break;
        case S::Value1:
            EXPECT_EQ(detail.maxX(), 305);  // right-aligned at the margin
            EXPECT_LT(text.maxX(), detail.x);
            EXPECT_EQ(cell->detailTextLabel()->alignment(), TextAlignment::Right);
            break;
        case S::Subtitle:
            EXPECT_EQ(detail.x, 15);
            EXPECT_EQ(detail.y, text.maxY());
            // Subtitle stacks the two labels and centres the pair vertically in the 60-point
            // height.
            EXPECT_NEAR(text.y, (60 - text.height - detail.height) / 2, 1e-9);
            break;
        }
        // An arrow takes the right edge; the content makes room for it.
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        cell->layoutIfNeeded();
        // The disclosure indicator takes 33 points, so the content view narrows from 320 to 287.
        EXPECT_EQ(cell->contentView()->frame(), (Rect{0, 0, 320 - 33, 60}));
    }
}

TEST_F(TableViewTest, FindsTheRowAtAPoint) {
    rows->sections = {{"a0", "a1", "a2"}, {"b0", "b1"}};
    rows->titles = {"A", "B"};
    auto table = makeTable();
    table->layoutIfNeeded();
    // Section 0: header 0-22, rows from 22; section 1: header 154-176, rows from 176.
    struct Case {
        Point p;
        std::optional<IndexPath> row;
    };
    // A point on a boundary belongs to the row below it: y 22 is row 0's top, while y 264, the end
    // of the last row, and x outside 0..319 hit no row.
    const Case cases[] = {
        {{10, 5}, std::nullopt},   {{10, 22}, IndexPath{0, 0}},  {{10, 153.9}, IndexPath{0, 2}},
        {{10, 160}, std::nullopt}, {{10, 200}, IndexPath{1, 0}}, {{10, 263}, IndexPath{1, 1}},
        {{10, 264}, std::nullopt}, {{-1, 30}, std::nullopt},     {{320, 30}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(table->indexPathForRowAt(c.p), c.row);
    }
    // Row 1.1 starts at 176 + 44 = 220.
    EXPECT_EQ(table->rectForRow({1, 1}), (Rect{0, 220, 320, 44}));
}

TEST_F(TableViewTest, RowsOutOfRangeAreSafe) {
    rows->sections = {{"a0", "a1", "a2"}};
    auto table = makeTable();
    table->layoutIfNeeded();
    // A row past the end, a negative row, a section past the end and a negative section.
    for (IndexPath ip : {IndexPath{0, 3}, IndexPath{0, -1}, IndexPath{1, 0}, IndexPath{-1, 0}}) {
        SCOPED_TRACE(name(ip));
        EXPECT_FALSE(table->cellForRow(ip));
        EXPECT_TRUE(table->rectForRow(ip).isEmpty());
        // Scrolling to a missing row leaves the offset at 0, and selecting one records no
        // selection.
        table->scrollToRow(ip, TableView::ScrollPosition::Top, false);
        EXPECT_EQ(table->contentOffset().y, 0);
        table->selectRow(ip, false);
        EXPECT_FALSE(table->indexPathForSelectedRow());
        table->deselectRow(ip, true);
    }
    EXPECT_EQ(table->numberOfRows(-1), 0);
    EXPECT_EQ(table->numberOfRows(7), 0);
    EXPECT_FALSE(table->headerView(9));
    EXPECT_TRUE(table->rectForSection(4).isEmpty());
    EXPECT_FALSE(table->indexPathForCell(nullptr));
    EXPECT_FALSE(table->indexPathForRowAt({10, 1000}));

    // A data source with nonsense counts and no cells, then none at all.
    class Broken : public TableViewDataSource {
    public:
        int numberOfSections(TableView&) override { return 2; }
        // A negative count for section 0 is read as zero rows, and cells that come back null must
        // leave nothing visible.
        int numberOfRows(TableView&, int s) override { return s == 0 ? -5 : 3; }
        std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override { return nullptr; }
    };
    auto broken = std::make_shared<Broken>();
    table->setDataSource(broken);
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(table->numberOfRows(0), 0);
    EXPECT_EQ(table->numberOfRows(1), 3);
    EXPECT_TRUE(table->visibleCells().empty());
    // Once the test drops its shared pointer, the table is expected to see no data source at all
    // and so report no sections.
    broken.reset();
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(table->numberOfSections(), 0);
}

TEST_F(TableViewTest, ScrollsARowToTheAskedPlace) {
    rows->sections = {numbered("row ", 50)};  // 2200 points; the offset runs 0..1760
    auto table = makeTable();
    // A 64-point top inset lowers the smallest offset to -64 and leaves 440 - 64 = 376 points
    // visible below it.
    table->setContentInset({64, 0, 0, 0});
    table->layoutIfNeeded();
    struct Case {
        IndexPath row;
        TableView::ScrollPosition position;
        double from, to;
    };
    using P = TableView::ScrollPosition;
    // Row 20 spans 880..924. Top puts its top under the inset (816); Middle centres 902 in the 376
    // visible points (902 - 64 - 188 = 650); Bottom puts its bottom at the view's bottom (484).
    // Results clamp to -64..1760.
    const Case cases[] = {
        {{0, 20}, P::Top, 0, 880 - 64},
        {{0, 20}, P::Middle, 0, 902 - 64 - 188},
        {{0, 20}, P::Bottom, 0, 924 - 440},
        {{0, 20}, P::None, 0, 924 - 440},     // below: just into view at the bottom
        {{0, 20}, P::None, 1000, 880 - 64},   // above: just into view at the top
        {{0, 20}, P::None, 700, 700},         // already in view: stays
        {{0, 49}, P::Top, 0, 1760},           // not past the end
        {{0, 0}, P::Bottom, 500, -64},        // not past the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row.row << " from " << c.from);
        table->setContentOffset({0, c.from});
        table->scrollToRow(c.row, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.to);
    }
    table->setContentOffset({0, 0});
    // Animated scroll: a second of clock lets it finish, after which the presentation offset is
    // 1256 and row 30 has a cell.
    table->scrollToRow({0, 30}, P::Top, true);
    advance(1.0);
    table->layoutIfNeeded();
    EXPECT_EQ(table->presentationContentOffset().y, 30 * 44 - 64);
    ASSERT_TRUE(table->cellForRow({0, 30}));
}

TEST_F(TableViewTest, TapsSelectAndDeselectRows) {
    rows->sections = {numbered("row ", 6)};
    auto table = makeTable();
    table->layoutIfNeeded();
    ListFinger finger(*table);

    finger.tap(rowCentre(*table, {0, 1}));
    EXPECT_EQ(rows->log, (std::vector<std::string>{"select 0.1"}));
    EXPECT_TRUE(table->cellForRow({0, 1})->isSelected());

    finger.tap(rowCentre(*table, {0, 3}));
    // Tapping another row deselects the old one before selecting the new, in that order in the
    // log.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"select 0.1", "deselect 0.1", "select 0.3"}));
    EXPECT_FALSE(table->cellForRow({0, 1})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));

    table->deselectRow({0, 3}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRow({0, 3})->isSelected());

    // Pressed, a row is highlighted; once the finger drags it is not, and
    // nothing is selected.
    Point p = rowCentre(*table, {0, 2});
    finger.down(p);
    EXPECT_TRUE(table->cellForRow({0, 2})->isHighlighted());
    finger.move({p.x, p.y - 30});
    EXPECT_FALSE(table->cellForRow({0, 2})->isHighlighted());
    finger.up({p.x, p.y - 30}, 0.5);
    // Below the last row there is nothing to select.
    finger.tap({160, 400});
    // Still only the three earlier entries: the cancelled press and the tap below the rows
    // selected nothing, and the direct deselectRow call is not reported to the delegate.
    EXPECT_EQ(rows->log.size(), 3u);
}

TEST_F(TableViewTest, GroupedSectionsHaveTitledHeadersAndGaps) {
    rows->sections = {{"Wi-Fi", "Bluetooth"}, {"About"}};
    rows->titles = {"General"};
    rows->style = TableViewCell::Style::Value1;
    auto table = makeTable(TableView::Style::Grouped);
    table->layoutIfNeeded();
    // The grouped style sets its own background colour.
    EXPECT_EQ(table->backgroundColor(), TableView::groupedBackgroundColor());
    // A titled header 38, an untitled gap 18, a footer gap 10 under each section.
    EXPECT_EQ(table->rectForHeader(0), (Rect{0, 0, 320, 38}));
    EXPECT_EQ(table->rectForRow({0, 0}).y, 38);
    EXPECT_EQ(table->rectForFooter(0), (Rect{0, 126, 320, 10}));
    EXPECT_EQ(table->rectForHeader(1), (Rect{0, 136, 320, 18}));
    EXPECT_EQ(table->rectForRow({1, 0}).y, 154);
    // 38 + 88 + 10 for section 0, then 18 + 44 + 10 for section 1: 208.
    EXPECT_EQ(table->contentSize().height, 208);
    ASSERT_TRUE(table->headerView(0));
    EXPECT_EQ(textsIn(*table->headerView(0)), (std::vector<std::string>{"General"}));
    EXPECT_EQ(table->headerView(0)->frame(), (Rect{0, 0, 320, 38}));
    EXPECT_FALSE(table->headerView(1));  // a gap, no view

    // The delegate's own header view and height win.
    class Custom : public TableRows {
    public:
        double heightForHeader(TableView&, int) override { return 25; }
        std::shared_ptr<View> viewForHeader(TableView&, int s) override {
            auto label = View::make<Label>();
            // Each header is a label of two spaces and a letter chosen by section: A, B and so on.
            label->setText("  " + std::string(1, char('A' + s)));
            return label;
        }
    };
    auto custom = std::make_shared<Custom>();
    custom->sections = rows->sections;
    table->setDataSource(custom);
    table->setDelegate(custom);
    table->layoutIfNeeded();
    ASSERT_TRUE(table->headerView(1));
    // With 25-point headers, section 0 runs 0..25, rows 25..113 and footer 113..123, so header 1
    // starts at 123.
    EXPECT_EQ(table->headerView(1)->frame(), (Rect{0, 123, 320, 25}));
    EXPECT_EQ(table->headerView(1)->displayedText(), "  B");
}

TEST_F(TableViewTest, PlainHeadersStayPinnedWhileTheirRowsPass) {
    rows->sections = {numbered("a", 10), numbered("b", 10), numbered("c", 10)};
    rows->titles = {"A", "B", "C"};
    auto table = makeTable();
    // Section 1 spans 462..924 (header 462..484).
    table->setContentOffset({0, 600});
    table->layoutIfNeeded();
    ASSERT_TRUE(table->headerView(1));
    // At offset 600 section 1's header stays at the top of the visible area, while section 0,
    // whose rows ended at 462, has no header view.
    EXPECT_EQ(table->headerView(1)->frame().y, 600);
    EXPECT_FALSE(table->headerView(0));
    // Near the end of its rows the next header pushes it up.
    table->setContentOffset({0, 912});
    table->layoutIfNeeded();
    // At 912 the header would sit at 912..934, past its section's end at 924, so it is placed to
    // end there, at 902.
    EXPECT_EQ(table->headerView(1)->frame().y, 924 - 22);
}

TEST_F(TableViewTest, SwipeLeftRevealsDeleteAndTheButtonCommits) {
    rows->sections = {numbered("row ", 5)};
    // Rows 0 and 4 refuse editing; rows 1 to 3 may be swiped.
    rows->editable = {{0, 1}, {0, 2}, {0, 3}};
    auto table = makeTable();
    table->layoutIfNeeded();
    ListFinger finger(*table);

    // A row the data source does not let edit does not move, and neither does the list.
    Point r0 = rowCentre(*table, {0, 0});
    // Even a 150-point leftward drag on row 0 moves neither the cell nor the list.
    finger.drag({250, r0.y}, {100, r0.y}, 6, 0.2);
    advance(0.5);
    EXPECT_FALSE(table->indexPathForRevealedDeleteButton());
    EXPECT_EQ(table->cellForRow({0, 0})->swipeOffset(), 0);
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));

    // A short swipe springs back.
    Point r1 = rowCentre(*table, {0, 1});
    // Thirty points left is too short to reveal the button, so the cell returns to offset 0.
    finger.drag({250, r1.y}, {220, r1.y}, 3, 0.1);
    advance(0.5);
    EXPECT_FALSE(table->indexPathForRevealedDeleteButton());
    EXPECT_EQ(table->cellForRow({0, 1})->swipeOffset(), 0);

    Point r2 = rowCentre(*table, {0, 2});
    finger.drag({250, r2.y}, {120, r2.y}, 6, 0.2);
    advance(0.5);
    ASSERT_EQ(table->indexPathForRevealedDeleteButton(), (IndexPath{0, 2}));
    auto cell = table->cellForRow({0, 2});
    // Fully revealed, the cell is offset by the whole button width, and the button is 74 by 44 at
    // the right edge.
    EXPECT_EQ(cell->swipeOffset(), -TableViewCell::deleteButtonWidth);
    EXPECT_EQ(cell->deleteButtonFrame(), (Rect{320 - 74, 0, 74, 44}));
    auto shown = textsIn(*cell);
    // The button's label text is among the texts shown in the cell.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "删除"), shown.end());

    // A tap elsewhere only puts the button away.
    finger.tap(rowCentre(*table, {0, 4}));
    advance(0.5);
    EXPECT_FALSE(table->indexPathForRevealedDeleteButton());
    EXPECT_TRUE(rows->log.empty());

    finger.drag({250, r2.y}, {120, r2.y}, 6, 0.2);
    advance(0.5);
    // 320 - 37 is the centre of the 74-point button.
    finger.tap({320 - 37, r2.y});
    EXPECT_EQ(rows->log, (std::vector<std::string>{"delete 0.2"}));
    EXPECT_FALSE(table->indexPathForRevealedDeleteButton());
    table->layoutIfNeeded();
    EXPECT_EQ(table->numberOfRows(0), 4);
    // Index 2 now shows the old row 3, and the cell there is back at swipe offset 0.
    EXPECT_EQ(table->cellForRow({0, 2})->textLabel()->text(), "row 3");
    EXPECT_EQ(table->cellForRow({0, 2})->swipeOffset(), 0);
}

TEST_F(TableViewTest, TouchingTheSectionIndexShowsTheSection) {
    rows->sections = {numbered("a", 10), numbered("c", 10), numbered("f", 10)};
    rows->titles = {"A", "C", "F"};
    // Twenty-six letters, only A, C and F having sections.
    for (char c = 'A'; c <= 'Z'; ++c) rows->index.push_back(std::string(1, c));
    auto table = makeTable();
    table->layoutIfNeeded();
    View* bar = table->sectionIndexView();
    ASSERT_TRUE(bar);
    // The bar is a 15-point strip at the right edge of the 440-point table.
    EXPECT_EQ(bar->frame(), (Rect{305, 0, 15, 440}));
    // 26 entries of 16 points, centred: entry i spans 12 + 16i .. 28 + 16i.
    auto letterAt = [](char c) { return Point{312, 12 + 16.0 * (c - 'A') + 8}; };
    ListFinger finger(*table);

    // C is section 1's title, so the list scrolls to put that section's header at the top.
    finger.tap(letterAt('C'));
    EXPECT_EQ(table->contentOffset().y, table->rectForHeader(1).y);
    // A letter without a section leaves the list where it is.
    finger.tap(letterAt('Q'));
    EXPECT_EQ(table->contentOffset().y, table->rectForHeader(1).y);
    // Sliding along the index follows the finger; the list itself does not drag.
    finger.down(letterAt('A'));
    EXPECT_EQ(table->contentOffset().y, 0);
    finger.move(letterAt('F'));
    EXPECT_FALSE(table->isDragging());
    // The min allows for the maximum offset limiting the scroll; here header 2 at 924 is below the
    // maximum 3 * 462 - 440 = 946.
    EXPECT_EQ(table->contentOffset().y, std::min(table->rectForHeader(2).y, table->maximumContentOffset().y));
    finger.up(letterAt('F'));
    table->layoutIfNeeded();
    // The bar stays at the right edge of what shows.
    EXPECT_EQ(table->sectionIndexView()->frame().y, table->contentOffset().y);
}

} // namespace
