/*
 * Checks the pull-to-refresh header and the pull-to-load footer of a table. It covers their Idle,
 * Pulling, Refreshing and NoMoreData states, their titles, how often their callbacks run, the
 * content inset they add while busy and where the content comes to rest. Before each test,
 * RefreshTest lays out a 320x440 table of Rows; 20 rows give 880 points, so each row is 44 points
 * tall. attachHeader and attachFooter add controls as subviews of the table, and their callbacks
 * count refreshes and loads. Tests drive the controls with a ListFinger or with direct begin and
 * end calls, then advance the clock so animated offsets settle. pullBy depends on the drag taking
 * over 11 points from the touch and on content moving half as far as the finger past an edge.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"

using namespace vk;
using vk::test::lists::ListFinger;

namespace {

class Rows : public TableViewDataSource {
public:
    int count = 20;
    // Every section reports count rows. Tests change count and then call reloadData so the new
    // content height takes effect.
    int numberOfRows(TableView&, int) override { return count; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& tv, const IndexPath&) override {
        auto cell = tv.dequeueReusableCell("row");
        // Reused cells carry no content, so one is returned as it is.
        return cell ? cell : View::make<TableViewCell>(TableViewCell::Style::Default, "row");
    }
};

using State = RefreshControl::State;

class RefreshTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        table = View::make<TableView>(Rect{0, 0, 320, 440});
        table->setDataSource(rows);
        // Layout runs before any control is attached, which lets a footer added later find the
        // 880-point content height and sit at y 880.
        table->layoutIfNeeded();  // 20 rows: 880 points of content
    }

    std::shared_ptr<RefreshHeader> attachHeader() {
        // The callback only counts calls, so tests can tell whether a refresh started and how many
        // times.
        auto header = View::make<RefreshHeader>([this] { ++refreshes; });
        header->setTitle("pull to refresh", State::Idle);
        header->setTitle("release to refresh", State::Pulling);
        header->setTitle("refreshing", State::Refreshing);
        table->addSubview(header);
        return header;
    }

    std::shared_ptr<RefreshFooter> attachFooter() {
        // The footer has one more title than the header, for NoMoreData.
        auto footer = View::make<RefreshFooter>([this] { ++loads; });
        footer->setTitle("pull to load", State::Idle);
        footer->setTitle("release to load", State::Pulling);
        footer->setTitle("loading", State::Refreshing);
        footer->setTitle("no more", State::NoMoreData);
        table->addSubview(footer);
        return footer;
    }

    // The finger takes over at `startY` + 11 (past the threshold); beyond an
    // edge the content moves half as far as the finger.
    void pullBy(ListFinger& finger, double startY, double beyondEdge) {
        // A positive beyondEdge pulls down past the top and a negative one pulls up past the
        // bottom. For example, startY 100 and beyondEdge 40 move the finger to 111 and then 191,
        // giving 40 points of content past the top. startY 400 and beyondEdge -60 move it to 389
        // and then 269.
        double sign = beyondEdge >= 0 ? 1 : -1;
        finger.move({160, startY + sign * 11});
        finger.move({160, startY + sign * 11 + 2 * beyondEdge});
    }

    std::shared_ptr<TableView> table;
    // Created here, before SetUp runs, so SetUp can give it to the table.
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    int refreshes = 0;
    int loads = 0;
};

TEST_F(RefreshTest, HeaderGoesFromPullingToRefreshingToIdle) {
    auto header = attachHeader();
    // The header sits just above the content, full width, with its bottom at y 0.
    EXPECT_EQ(header->frame(), (Rect{0, -RefreshHeader::defaultHeight, 320, RefreshHeader::defaultHeight}));
    ListFinger finger(*table);
    finger.down({160, 100});
    struct Step {
        double pulled;
        State state;
        const char* text;
    };
    // The pull goes back and forth across the threshold. 20 and 30 points stay Idle while 60 and
    // 70 reach Pulling, and each state shows its title.
    const Step steps[] = {{20, State::Idle, "pull to refresh"},
                          {60, State::Pulling, "release to refresh"},
                          {30, State::Idle, "pull to refresh"},
                          {70, State::Pulling, "release to refresh"}};
    finger.move({160, 111});
    for (const auto& s : steps) {
        SCOPED_TRACE(s.pulled);
        // Past the 111 takeover point, finger travel is twice the content pull, so the offset must
        // be exactly -pulled.
        finger.move({160, 111 + 2 * s.pulled});
        EXPECT_NEAR(table->contentOffset().y, -s.pulled, 1e-9);
        EXPECT_EQ(header->state(), s.state);
        EXPECT_EQ(header->stateLabel()->text(), s.text);
    }
    EXPECT_EQ(refreshes, 0);
    // y 251 is the last step's position. Lifting while Pulling starts Refreshing, runs the
    // callback once and adds the header's height to the top inset.
    finger.up({160, 251}, 0.2);
    EXPECT_EQ(header->state(), State::Refreshing);
    EXPECT_EQ(header->stateLabel()->text(), "refreshing");
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(table->contentInset().top, RefreshHeader::defaultHeight);
    advance(1.0);
    // The content settles with the header in view.
    EXPECT_EQ(table->contentOffset().y, -RefreshHeader::defaultHeight);
    // Both the model offset and the shown offset rest with the whole header visible.
    EXPECT_EQ(table->presentationContentOffset().y, -RefreshHeader::defaultHeight);

    // Ending removes the inset at once; the shown offset then animates back to 0 over the next
    // second.
    header->endRefreshing();
    EXPECT_EQ(header->state(), State::Idle);
    EXPECT_EQ(header->stateLabel()->text(), "pull to refresh");
    EXPECT_EQ(table->contentInset().top, 0);
    advance(1.0);
    EXPECT_EQ(table->presentationContentOffset().y, 0);
    // A second endRefreshing while Idle changes nothing.
    header->endRefreshing();  // once is enough
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RefreshTest, LettingGoBeforeThePullIsFarEnoughDoesNotRefresh) {
    auto header = attachHeader();
    ListFinger finger(*table);
    finger.down({160, 100});
    // A 40-point pull stays Idle; the first test shows Pulling only from 60 points.
    pullBy(finger, 100, 40);
    EXPECT_EQ(header->state(), State::Idle);
    // y 191 is 111 + 2 * 40, where the pull ended. Lifting there snaps back with no refresh and no
    // inset.
    finger.up({160, 191}, 0.2);
    advance(1.0);
    EXPECT_EQ(header->state(), State::Idle);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(table->contentInset().top, 0);
}

TEST_F(RefreshTest, HeaderKeepsAnInsetTheScreenSetAndShowsTheLastUpdate) {
    // A 64-point top inset set before the header exists. The header adds its own height on top of
    // it and later takes away only that height.
    table->setContentInset({64, 0, 0, 0});
    table->setContentOffset({0, -64});
    auto header = attachHeader();
    // The provider receives no time before the first refresh, and the time afterwards.
    header->setLastUpdatedTextProvider([](std::optional<double> t) {
        return t ? "updated at " + std::to_string(long(*t)) : std::string("never updated");
    });
    std::vector<double> kept;
    header->setLastUpdatedTimeChanged([&](double t) { kept.push_back(t); });
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "never updated");

    // Starting directly, with no finger, runs the callback at once and grows the inset to 64 +
    // defaultHeight.
    header->beginRefreshing();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(header->state(), State::Refreshing);
    EXPECT_EQ(table->contentInset().top, 64 + RefreshHeader::defaultHeight);
    advance(1.0);
    EXPECT_EQ(table->presentationContentOffset().y, -64 - RefreshHeader::defaultHeight);
    // A second begin while Refreshing does not run the callback again.
    header->beginRefreshing();  // already refreshing
    EXPECT_EQ(refreshes, 1);

    // Ending brings the inset back to the screen's 64 and stores the update time, which reaches
    // the callback exactly once.
    header->endRefreshing();
    EXPECT_EQ(table->contentInset().top, 64);
    advance(1.0);
    EXPECT_EQ(table->presentationContentOffset().y, -64);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(header->lastUpdatedTime(), kept[0]);
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "updated at " + std::to_string(long(kept[0])));
    // The stored time is the clock reading when endRefreshing ran, one second before now because
    // of advance(1.0).
    EXPECT_DOUBLE_EQ(kept[0], clock->now() - 1.0);  // when endRefreshing ran
}

TEST_F(RefreshTest, FooterLoadsWhenPulledPastTheEndAndStopsAtNoMoreData) {
    auto footer = attachFooter();
    // The footer sits at the end of the 880 points of content.
    EXPECT_EQ(footer->frame().y, 880);
    // 880 - 440: the last row touches the bottom of the view.
    table->setContentOffset({0, 440});  // the end of the rows
    ListFinger finger(*table);

    struct Step {
        double past;
        State state;
    };
    finger.down({160, 400});
    // Moving up 11 points from the touch at 400 takes over the drag.
    finger.move({160, 389});
    // The finger goes to 389 - 2 * past, so the content passes its end by exactly past points. 50
    // and 48 reach Pulling while 20 and 10 stay Idle.
    for (Step s : {Step{20, State::Idle}, Step{50, State::Pulling}, Step{10, State::Idle}, Step{48, State::Pulling}}) {
        SCOPED_TRACE(s.past);
        finger.move({160, 389 - 2 * s.past});
        EXPECT_NEAR(table->contentOffset().y, 440 + s.past, 1e-9);
        EXPECT_EQ(footer->state(), s.state);
    }
    // Lifts at the last step's position, 48 points past the end, which starts the load.
    finger.up({160, 389 - 96}, 0.2);
    EXPECT_EQ(footer->state(), State::Refreshing);
    EXPECT_EQ(footer->stateLabel()->text(), "loading");
    EXPECT_EQ(loads, 1);
    advance(1.0);
    // The content rests with the whole footer shown below the last row.
    EXPECT_EQ(table->contentOffset().y, 440 + RefreshFooter::defaultHeight);

    // The next page arrives.
    rows->count = 30;
    table->reloadData();
    footer->endRefreshing();
    EXPECT_EQ(footer->state(), State::Idle);
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(footer->frame().y, 1320);

    // The last page: pulls do nothing, ending leaves the state alone.
    footer->noticeNoMoreData();
    EXPECT_EQ(footer->stateLabel()->text(), "no more");
    // 1320 - 440: the end of the longer content.
    table->setContentOffset({0, 880});
    finger.down({160, 400});
    pullBy(finger, 400, -60);
    // y 269 is 400 - 11 - 120, the end of the 60-point pull. In NoMoreData it starts no load.
    finger.up({160, 400 - 131}, 0.2);
    advance(1.0);
    footer->endRefreshing();
    // In NoMoreData both ending and beginning are ignored, so loads stays 1 and the offset stays
    // at 880.
    footer->beginRefreshing();
    EXPECT_EQ(footer->state(), State::NoMoreData);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(table->contentOffset().y, 880);

    footer->resetNoMoreData();
    EXPECT_EQ(footer->state(), State::Idle);
    EXPECT_EQ(footer->stateLabel()->text(), "pull to load");
    // A direct begin after the reset runs the load callback again and scrolls the footer into
    // view.
    footer->beginRefreshing();
    EXPECT_EQ(loads, 2);
    advance(1.0);
    EXPECT_EQ(table->presentationContentOffset().y, 880 + RefreshFooter::defaultHeight);
    // Loading ends in the no-more-data state when that was the last page.
    footer->noticeNoMoreData();
    EXPECT_EQ(footer->state(), State::NoMoreData);
    EXPECT_EQ(table->contentInset().bottom, 0);
    advance(1.0);
    EXPECT_EQ(table->presentationContentOffset().y, 880);
}

TEST_F(RefreshTest, FooterUnderShortContentWaitsAtTheBottomOfTheView) {
    // 3 rows of 44 points do not fill the 440-point view.
    rows->count = 3;  // 132 points of rows in a 440-point view
    table->reloadData();
    auto footer = attachFooter();
    // With short content, the footer sits at the bottom of the view rather than at y 132.
    EXPECT_EQ(footer->frame().y, 440);
    ListFinger finger(*table);
    finger.down({160, 400});
    pullBy(finger, 400, -50);
    EXPECT_EQ(footer->state(), State::Pulling);
    // y 289 is 400 - 11 - 100, the end of the 50-point pull, which had reached Pulling.
    finger.up({160, 400 - 111}, 0.2);
    EXPECT_EQ(loads, 1);
    advance(1.0);
    // Resting with the footer in view just above the bottom edge.
    EXPECT_EQ(table->contentOffset().y, RefreshFooter::defaultHeight);
    // The footer spans 440 to 440 + defaultHeight in content, so shifting it by an offset of
    // defaultHeight ends it at the view's bottom edge.
    Rect shown = footer->frame().offsetBy(0, -table->contentOffset().y);
    EXPECT_EQ(shown.maxY(), 440);
}

TEST_F(RefreshTest, HiddenControlsDoNotReactToPulls) {
    auto header = attachHeader();
    header->setHidden(true);
    ListFinger finger(*table);
    finger.down({160, 100});
    // The same 80-point pull that reaches Pulling elsewhere leaves a hidden header Idle, and its
    // callback never runs.
    pullBy(finger, 100, 80);
    finger.up({160, 271}, 0.2);
    EXPECT_EQ(header->state(), State::Idle);
    EXPECT_EQ(refreshes, 0);
}

} // namespace
