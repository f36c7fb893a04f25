/*
 * Tests for CollectionView and its flow layout. Grid serves as both data source and delegate: it
 * answers section and item counts from a vector and optional per-item sizes, and it logs
 * selections and highlights. The fixture registers a cell factory that counts every cell made.
 * Tests check item and header frames against worked numbers and range queries against a
 * brute-force scan. They also cover selection across a reload under the finger, horizontal paging,
 * and cell reuse while scrolling.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "platform/ui/CollectionView.h"

using namespace vk;
using vk::test::lists::ListFinger;

namespace {

// Sections of plain items; sizes per item when `sizeFor` is set.
class Grid : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    // Items per section; its size is the section count. Tests change it and then call reloadData.
    std::vector<int> counts;
    // When empty, the base delegate's sizeForItem is used instead.
    std::function<Size(const IndexPath&)> sizeFor;
    // Selections in order, as "select section.item".
    std::vector<std::string> log;

    int numberOfSections(CollectionView&) override { return int(counts.size()); }
    int numberOfItems(CollectionView&, int s) override { return counts[size_t(s)]; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& cv, const IndexPath& ip) override {
        auto cell = cv.dequeueReusableCell("cell", ip);
        // The tag is section * 1000 + item, so item 1 of section 1 gets 1001. A null cell is
        // handed back as it is.
        if (cell) cell->setTag(ip.section * 1000 + ip.item());
        return cell;
    }
    Size sizeForItem(CollectionView& cv, const CollectionViewFlowLayout& layout, const IndexPath& ip) override {
        return sizeFor ? sizeFor(ip) : CollectionViewDelegate::sizeForItem(cv, layout, ip);
    }
    void didSelectItem(CollectionView&, const IndexPath& ip) override {
        log.push_back("select " + std::to_string(ip.section) + "." + std::to_string(ip.item()));
    }
    // Where fingers went down, apart from the selections.
    std::vector<std::string> downs;
    // A highlight comes when a finger goes down, so downs records touches whether or not a
    // selection follows.
    void didHighlightItem(CollectionView&, const IndexPath& ip) override {
        downs.push_back(std::to_string(ip.section) + "." + std::to_string(ip.item()));
    }
};

class CollectionViewTest : public vk::test::TestEnvironment {
protected:
    std::shared_ptr<CollectionView> makeCollection(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout) {
        auto cv = View::make<CollectionView>(frame, layout);
        // The factory counts every cell ever made, which lets the reuse test bound how many new
        // cells scrolling needs.
        cv->registerCell("cell", [this] {
            ++made;
            return View::make<CollectionViewCell>();
        });
        cv->setDataSource(grid);
        cv->setDelegate(grid);
        return cv;
    }

    std::shared_ptr<Grid> grid = std::make_shared<Grid>();
    int made = 0;
};

TEST_F(CollectionViewTest, FlowLayoutPlacesAThreeColumnGridWithInsetsAndSpacing) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({96, 96});
    layout->setSectionInset({10, 10, 10, 10});
    layout->setMinimumLineSpacing(8);
    layout->setMinimumInteritemSpacing(5);
    grid->counts = {7, 2};
    auto cv = makeCollection({0, 0, 320, 480}, layout);
    cv->layoutIfNeeded();

    // Three fit in 300 points; the 12 spare points spread into the two gaps.
    // Section 0 ends at 10 + 3 * 96 + 2 * 8 + 10 = 324.
    struct Case {
        IndexPath ip;
        Rect frame;
    };
    // Each gap becomes 6, so x = 10, then 10 + 96 + 6 = 112, then 214. Rows step by 96 + 8 = 104.
    // The seventh item, alone on its line, is centred at 112. Section 1 starts at 324 + 10 = 334.
    // Items past a section's end, or sections past the count, give an empty rect.
    const Case cases[] = {
        {{0, 0}, {10, 10, 96, 96}},   {{0, 1}, {112, 10, 96, 96}},  {{0, 2}, {214, 10, 96, 96}},
        {{0, 3}, {10, 114, 96, 96}},  {{0, 5}, {214, 114, 96, 96}}, {{0, 6}, {112, 218, 96, 96}},
        {{1, 0}, {10, 334, 96, 96}},  {{1, 1}, {214, 334, 96, 96}}, {{1, 2}, {}},
        {{2, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ip.section << "." << c.ip.item());
        EXPECT_EQ(layout->frameForItem(c.ip), c.frame);
        // Only items with a cell in the view are checked against the layout's frame.
        if (auto cell = cv->cellForItem(c.ip)) {
            EXPECT_EQ(cell->frame(), c.frame);
        }
    }
    // 324 for section 0, plus 10 + 96 + 10 for section 1's single line, gives 440.
    EXPECT_EQ(cv->contentSize(), (Size{320, 324 + 10 + 96 + 10}));
    // (150, 150) lies in the middle column of the second row, which is item 4.
    EXPECT_EQ(cv->indexPathForItemAt({150, 150}), (IndexPath{0, 4}));
    EXPECT_FALSE(cv->indexPathForItemAt({109, 150}));  // in a gap

    // A header moves the section down by its height.
    layout->setHeaderReferenceSize({0, 30});
    cv->reloadData();
    EXPECT_EQ(layout->frameForHeader(0), (Rect{0, 0, 320, 30}));
    // The header adds 30, so item 4 moves from y 114 to 144. Section 1's header begins at 324 + 30
    // = 354.
    EXPECT_EQ(layout->frameForItem({0, 4}), (Rect{112, 144, 96, 96}));
    EXPECT_EQ(layout->frameForHeader(1), (Rect{0, 354, 320, 30}));
}

TEST_F(CollectionViewTest, SectionsAlikeAndUnlikeInTurnPlaceAndAnswerLikeSectionsOnTheirOwn) {
    // Each section is a 30-point header, 10 points of inset, one line of
    // 96-point items and 10 points of inset: 146 points. Runs of sections
    // alike are broken by a section of three items and an empty one.
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({96, 96});
    layout->setSectionInset({10, 10, 10, 10});
    layout->setMinimumInteritemSpacing(5);
    layout->setHeaderReferenceSize({0, 30});
    grid->counts = {1, 1, 1, 3, 1, 1, 0, 1, 1};
    auto cv = makeCollection({0, 0, 320, 480}, layout);
    cv->layoutIfNeeded();
    struct Case {
        IndexPath ip;
        Rect frame;
    };
    // Section s's header is at 146 * s up to the empty section 6, which is only its 30-point
    // header at 876. Sections 7 and 8 therefore start at 906 and 1052. Items sit 40 below their
    // header. Single items centre at 112, and section 3's three items take the three columns.
    const Case cases[] = {
        {{0, 0}, {112, 40, 96, 96}},       {{2, 0}, {112, 40 + 292, 96, 96}},  {{3, 0}, {10, 40 + 438, 96, 96}},
        {{3, 2}, {214, 40 + 438, 96, 96}}, {{4, 0}, {112, 40 + 584, 96, 96}},  {{5, 0}, {112, 40 + 730, 96, 96}},
        {{6, 0}, {}},                      {{7, 0}, {112, 30 + 876 + 40, 96, 96}},
        {{8, 0}, {112, 30 + 1022 + 40, 96, 96}}, {{8, 1}, {}},               {{9, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ip.section << "." << c.ip.item());
        EXPECT_EQ(layout->frameForItem(c.ip), c.frame);
    }
    EXPECT_EQ(layout->numberOfSections(), 9);
    EXPECT_EQ(layout->numberOfItems(3), 3);
    EXPECT_EQ(layout->numberOfItems(6), 0);
    EXPECT_EQ(layout->frameForHeader(6), (Rect{0, 876, 320, 30}));
    EXPECT_EQ(layout->frameForHeader(8), (Rect{0, 1052, 320, 30}));
    // The last section starts at 1052 and is 146 tall: 1052 + 146 = 1198.
    EXPECT_EQ(cv->contentSize(), (Size{320, 1198}));

    // Any window finds exactly the items and headers whose frames meet it, in order.
    for (double top = -50; top < 1250; top += 37) {
        // Windows 120 tall, stepping 37 from above the top to past the end, so they meet the
        // content at many different offsets.
        const Rect window{0, top, 320, 120};
        SCOPED_TRACE(top);
        std::vector<IndexPath> items;
        std::vector<int> headers;
        for (int section = 0; section < 9; ++section) {
            if (layout->frameForHeader(section).intersects(window)) headers.push_back(section);
            for (int item = 0; item < layout->numberOfItems(section); ++item)
                if (layout->frameForItem({section, item}).intersects(window)) items.push_back({section, item});
        }
        // The expected lists are built by section and then by item, so the layout's answers must
        // be in that order too.
        EXPECT_EQ(layout->indexPathsInRect(window), items);
        EXPECT_EQ(layout->headersInRect(window), headers);
    }
}

TEST_F(CollectionViewTest, AGridsLastLineCanKeepTheColumnsOfTheFullLines) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({96, 96});
    layout->setSectionInset({10, 10, 10, 10});
    layout->setMinimumLineSpacing(8);
    layout->setMinimumInteritemSpacing(5);
    // With this set, a short last line keeps the columns of a full line instead of spreading out.
    layout->setAlignsLastLineToColumns(true);
    grid->counts = {5, 1, 3};
    auto cv = makeCollection({0, 0, 320, 480}, layout);
    cv->layoutIfNeeded();
    struct Case {
        IndexPath ip;
        double x;
    };
    const Case cases[] = {
        {{0, 0}, 10}, {{0, 1}, 112}, {{0, 2}, 214},  // a full line spreads as before
        {{0, 3}, 10}, {{0, 4}, 112},                 // the last line keeps the columns
        {{1, 0}, 10},                                // one item alone: the first column
        {{2, 0}, 10}, {{2, 1}, 112}, {{2, 2}, 214},  // a full last line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ip.section << "." << c.ip.item());
        EXPECT_EQ(layout->frameForItem(c.ip).x, c.x);
    }
    // The second row starts at 10 + 96 + 8 = 114.
    EXPECT_EQ(layout->frameForItem({0, 3}).y, 114);
}

TEST_F(CollectionViewTest, ALiftSelectsTheItemTheFingerWentDownOnAlsoAfterAReload) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({320, 100});
    layout->setMinimumLineSpacing(0);
    grid->counts = {2};
    auto cv = makeCollection({0, 0, 320, 200}, layout);
    cv->layoutIfNeeded();
    struct Case {
        const char* name;
        int countsAtReload;  // -1: no reload while the finger is down
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"no reload", -1, {"select 0.1"}},
        {"reloaded under the finger", 2, {"select 0.1"}},
        {"its item gone in the reload", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->counts = {2};
        cv->reloadData();
        cv->layoutIfNeeded();
        grid->log.clear();
        grid->downs.clear();
        // A new finger for each case, so no touch state carries over.
        ListFinger finger(*cv);
        // (160, 150) is in item 1, which spans y 100 to 200.
        finger.down({160, 150});
        EXPECT_EQ(grid->downs, std::vector<std::string>{"0.1"}) << "heard before the lift";
        if (c.countsAtReload >= 0) {
            // The reload happens while the finger is still down. If the item still exists, the
            // lift selects it; if only one item is left, nothing is selected.
            grid->counts = {c.countsAtReload};
            cv->reloadData();
            cv->layoutIfNeeded();
        }
        finger.up({160, 150});
        EXPECT_EQ(grid->log, c.log);
    }
}

TEST_F(CollectionViewTest, ItemsOfTheirOwnSizeShareLinesAndCentreAcrossThem) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(4);
    grid->counts = {3};
    grid->sizeFor = [](const IndexPath& ip) { return ip.item() == 0 ? Size{150, 50} : Size{100, 30}; };
    auto cv = makeCollection({0, 0, 320, 480}, layout);
    cv->layoutIfNeeded();
    // Item 0 is 150 x 50 at x 0. Item 1 fits beside it, since 150 + 10 + 100 = 260 ≤ 320. The
    // spare 60 goes into the gap, putting it at 220, and it centres in the 50-tall line at (50 -
    // 30) / 2 = 10. Item 2 would need 370, so it starts a new line at 50 + 4 = 54, centred at (320
    // - 100) / 2 = 110.
    EXPECT_EQ(layout->frameForItem({0, 0}), (Rect{0, 0, 150, 50}));
    EXPECT_EQ(layout->frameForItem({0, 1}), (Rect{220, 10, 100, 30}));
    EXPECT_EQ(layout->frameForItem({0, 2}), (Rect{110, 54, 100, 30}));
}

TEST_F(CollectionViewTest, HorizontalPagesOfOneItemPerSectionPageAndSelect) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::Horizontal);
    layout->setItemSize({320, 150});
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    grid->counts = {1, 1, 1, 1};
    auto cv = makeCollection({0, 0, 320, 150}, layout);
    cv->setPagingEnabled(true);
    cv->layoutIfNeeded();
    // Four sections, each one page 320 wide: 4 * 320 = 1280.
    EXPECT_EQ(cv->contentSize(), (Size{1280, 150}));
    EXPECT_EQ(layout->frameForItem({2, 0}), (Rect{640, 0, 320, 150}));
    EXPECT_EQ(cv->visibleCells().size(), 1u);

    ListFinger finger(*cv);
    // A 50-point leftward drag over 0.08 s. With paging on, the view settles on the next page, at
    // offset 320, once a second has passed.
    finger.drag({250, 75}, {200, 75}, 5, 0.08);
    advance(1.0);
    cv->layoutIfNeeded();
    EXPECT_EQ(cv->contentOffset().x, 320);
    EXPECT_EQ(cv->indexPathsForVisibleItems(), (std::vector<IndexPath>{{1, 0}}));

    // x 100 in the view is x 420 in the content, inside section 1's page.
    finger.tap({100, 75});
    EXPECT_EQ(grid->log, (std::vector<std::string>{"select 1.0"}));
    EXPECT_EQ(cv->indexPathForSelectedItem(), (IndexPath{1, 0}));
    EXPECT_TRUE(cv->cellForItem({1, 0})->isSelected());
}

TEST_F(CollectionViewTest, ReusesCellsAndSettlesIntoSmallerContentOnReload) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({100, 100});
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    grid->counts = {300};
    auto cv = makeCollection({0, 0, 320, 480}, layout);
    cv->layoutIfNeeded();
    int first = made;
    EXPECT_EQ(first, 15);  // five rows of three touch the 480 points
    // Scrolling in 37-point steps to about 3000 reuses cells, so at most three more are ever made.
    for (double y = 0; y < 3000; y += 37) {
        cv->setContentOffset({0, y});
        cv->layoutIfNeeded();
    }
    EXPECT_LE(made, first + 3);
    // After the scrolling, item 0 is far off screen and has no cell.
    EXPECT_EQ(cv->cellForItem({0, 0}), nullptr);
    // An identifier that was never registered yields null rather than a cell.
    auto spare = cv->dequeueReusableCell("never registered", {0, 0});
    EXPECT_EQ(spare, nullptr);

    grid->counts = {4};
    cv->reloadData();
    cv->layoutIfNeeded();
    // The four items fit within the view, so the reload brings the offset back to 0.
    EXPECT_EQ(cv->contentOffset().y, 0);
    EXPECT_EQ(cv->visibleCells().size(), 4u);
    EXPECT_EQ(cv->numberOfItems(0), 4);
    // A section past the count answers 0 items.
    EXPECT_EQ(cv->numberOfItems(3), 0);
}

} // namespace
