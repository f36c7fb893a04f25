/*
 * Checks QVRefreshTableView, a table with a pull-down refresh header and a pull-up load footer,
 * each driven by a block or by a target's method. The fixture puts a 320 x 568 key window up, with
 * the table below a 20-point status bar, 20 rows of data, and blocks that count refreshes and
 * loads. The tests cover the text for each control state and the state changes caused by begin,
 * end, no-more-data and reset calls, both from code and from finger drags. They also cover the
 * last-update line, its date format and how it persists in user defaults, weak targets, replacing
 * and hiding controls, and a table that has no controls. advance(1.0) after a change lets the
 * controls' animations settle before states are checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"
#include "text/DateHelpers.h"
#include "widgets/QVRefreshTableView.h"

namespace vk::test {
namespace {

using State = RefreshControl::State;

// Cells are reused under the identifier "row"; each is titled with its row number counted from 1,
// which is how ui.find locates the first and last rows.
class RefreshRows : public TableViewDataSource {
public:
    int count = 20;
    int numberOfRows(TableView&, int) override { return count; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& tv, const IndexPath& ip) override {
        auto cell = tv.dequeueReusableCell("row");
        if (!cell) cell = View::make<TableViewCell>(TableViewCell::Style::Default, "row");
        cell->textLabel()->setText("第" + std::to_string(ip.row + 1) + "条记录");
        return cell;
    }
};

// A list of 20 rows (880 points of content) under the status bar of the
// key window.
class QVRefreshTableViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = View::make<Window>(Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        table = makeTable();
        window->addSubview(table);
        window->layoutIfNeeded();
    }

    std::shared_ptr<QVRefreshTableView> makeTable() {
        auto t = View::make<QVRefreshTableView>(Rect{0, 20, 320, 548});
        t->setDataSource(rows);
        // The blocks capture the fixture, so any table made here shares the same two counters.
        t->initDownPullRefreshWithBlock([this] { ++refreshes; });
        t->initUpPullRefreshWithBlock([this] { ++loads; });
        return t;
    }

    RefreshHeader& header() { return *table->refreshHeader(); }
    RefreshFooter& footer() { return *table->refreshFooter(); }

    // A finger pulls the list down past its top (far enough to refresh).
    void pullDown() {
        // Starting at the top means the 300-point drag pulls the list well past its top, far
        // enough for a refresh.
        table->setContentOffset(table->minimumContentOffset());
        ASSERT_TRUE(ui.drag({160, 100}, {160, 400}));
    }
    // A finger pulls the list up past its end (far enough to load more).
    void pullUp() {
        // Starting at the end means the 300-point upward drag goes past the end, far enough for a
        // load.
        table->setContentOffset(table->maximumContentOffset());
        ASSERT_TRUE(ui.drag({160, 500}, {160, 200}));
    }
    // Holds the list scrolled past its end by the footer's height, as a
    // finger would while pulling.
    void holdPastTheEnd() {
        Point end = table->maximumContentOffset();
        // The footer sits below the last row, so its text is only on screen while the list is held
        // this far past its end.
        table->setContentOffset({end.x, end.y + RefreshFooter::defaultHeight});
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<QVRefreshTableView> table;
    std::shared_ptr<RefreshRows> rows = std::make_shared<RefreshRows>();
    int refreshes = 0;
    int loads = 0;
};

TEST_F(QVRefreshTableViewTest, EachControlStateHasItsText) {
    struct Case {
        bool isHeader;
        State state;
        const char* text;
    };
    const Case cases[] = {
        {true, State::Idle, "下拉可以刷新"},         {true, State::Pulling, "松开立即刷新"},
        {true, State::Refreshing, "正在刷新数据中..."}, {false, State::Idle, "上拉可以加载更多"},
        {false, State::Pulling, "松开立即加载更多"},   {false, State::Refreshing, "正在加载更多的数据..."},
        {false, State::NoMoreData, "已经全部加载完毕"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The cast gives both branches of the condition one type, the shared base of header and
        // footer.
        RefreshControl& control = c.isHeader ? static_cast<RefreshControl&>(header()) : footer();
        EXPECT_EQ(control.title(c.state), c.text);
    }
    EXPECT_EQ(header().stateLabel()->text(), "下拉可以刷新");
    EXPECT_EQ(footer().stateLabel()->text(), "上拉可以加载更多");
    EXPECT_EQ(header().lastUpdatedLabel()->text(), "最后更新：无记录");
    EXPECT_FALSE(header().lastUpdatedLabel()->isHidden());
}

// The calls the paged lists make, in the order a list meets them, with the
// state and text each leaves behind.
TEST_F(QVRefreshTableViewTest, RefreshCallsFollowTheStateTable) {
    struct Step {
        const char* call;
        std::function<void(QVRefreshTableView&)> run;
        State header;
        State footer;
        const char* footerText;
        int refreshes;
        int loads;
    };
    // Each step runs one call, then checks the states, the footer's text and the two counters; the
    // member-function pointers convert to std::function taking the table.
    const Step steps[] = {
        {"footerBeginRefreshing", &QVRefreshTableView::footerBeginRefreshing, State::Idle, State::Refreshing,
         "正在加载更多的数据...", 0, 1},
        {"footerEndRefreshing", &QVRefreshTableView::footerEndRefreshing, State::Idle, State::Idle,
         "上拉可以加载更多", 0, 1},
        {"footerBeginRefreshing", &QVRefreshTableView::footerBeginRefreshing, State::Idle, State::Refreshing,
         "正在加载更多的数据...", 0, 2},
        {"noticeNoMoreData", &QVRefreshTableView::noticeNoMoreData, State::Idle, State::NoMoreData,
         "已经全部加载完毕", 0, 2},
        // Ending the footer's loading keeps "no more data".
        {"footerEndRefreshing", &QVRefreshTableView::footerEndRefreshing, State::Idle, State::NoMoreData,
         "已经全部加载完毕", 0, 2},
        // With no more data the footer does not load.
        {"footerBeginRefreshing", &QVRefreshTableView::footerBeginRefreshing, State::Idle, State::NoMoreData,
         "已经全部加载完毕", 0, 2},
        {"headerBeginRefreshing", &QVRefreshTableView::headerBeginRefreshing, State::Refreshing, State::NoMoreData,
         "已经全部加载完毕", 1, 2},
        // The end of a refresh makes the footer load again.
        {"headerEndRefreshing", &QVRefreshTableView::headerEndRefreshing, State::Idle, State::Idle,
         "上拉可以加载更多", 1, 2},
        {"noticeNoMoreData", &QVRefreshTableView::noticeNoMoreData, State::Idle, State::NoMoreData,
         "已经全部加载完毕", 1, 2},
        {"resetNoMoreData", &QVRefreshTableView::resetNoMoreData, State::Idle, State::Idle, "上拉可以加载更多", 1,
         2},
        // Resetting an idle footer changes nothing.
        {"resetNoMoreData", &QVRefreshTableView::resetNoMoreData, State::Idle, State::Idle, "上拉可以加载更多", 1,
         2},
        {"footerBeginRefreshing", &QVRefreshTableView::footerBeginRefreshing, State::Idle, State::Refreshing,
         "正在加载更多的数据...", 1, 3},
    };
    int index = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(index++) + ": " + s.call);
        // Steps run on one table in order, so each step starts from the state the one before it
        // left.
        s.run(*table);
        advance(1.0);
        EXPECT_EQ(header().state(), s.header);
        EXPECT_EQ(footer().state(), s.footer);
        EXPECT_EQ(footer().stateLabel()->text(), s.footerText);
        EXPECT_EQ(refreshes, s.refreshes);
        EXPECT_EQ(loads, s.loads);
    }
}

TEST_F(QVRefreshTableViewTest, PullingTheListRunsTheBlocksUntilThereIsNoMoreData) {
    // A real drag, not a call from code, has to start the refresh block and show the header's
    // refreshing text.
    pullDown();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(header().state(), State::Refreshing);
    EXPECT_NE(ui.find("正在刷新数据中..."), nullptr);
    table->headerEndRefreshing();
    advance(1.0);

    pullUp();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(footer().state(), State::Refreshing);
    table->noticeNoMoreData();
    advance(1.0);

    // After noticeNoMoreData a drag past the end leaves the footer where it is, and no load runs.
    pullUp();
    EXPECT_EQ(loads, 1) << "no more data: pulling up does nothing";
    EXPECT_EQ(footer().state(), State::NoMoreData);
    advance(1.0);
    holdPastTheEnd();
    EXPECT_NE(ui.find("已经全部加载完毕"), nullptr);

    // A new first page (pull down, end) lets the list load again.
    pullDown();
    EXPECT_EQ(refreshes, 2);
    table->headerEndRefreshing();
    advance(1.0);
    pullUp();
    EXPECT_EQ(loads, 2);
}

TEST_F(QVRefreshTableViewTest, LastUpdateLineNamesTodayOnlyForTheSameDate) {
    // now is fixed, so the expected text does not depend on when the test runs.
    const double now = *DateHelpers::dateWithDateString("2024-05-15 12:00:00");
    struct Case {
        std::optional<const char*> refreshed;
        const char* text;
    };
    const Case cases[] = {
        {std::nullopt, "最后更新：无记录"},
        {"2024-05-15 08:05:00", "最后更新：今天 08:05"},
        {"2024-05-15 00:00:00", "最后更新：今天 00:00"},
        {"2024-05-14 23:59:00", "最后更新：05-14 23:59"},
        // The same day of another month, or of another year, is not today.
        {"2024-04-15 09:30:00", "最后更新：04-15 09:30"},
        {"2023-05-15 09:30:00", "最后更新：2023-05-15 09:30"},
        {"2024-01-01 00:00:00", "最后更新：01-01 00:00"},
        {"2023-12-31 23:59:00", "最后更新：2023-12-31 23:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<double> time;
        if (c.refreshed) time = DateHelpers::dateWithDateString(*c.refreshed);
        // lastUpdatedText is a pure function of the saved time and now: an empty time gives the
        // no-record text, the same year, month and day gives today plus the time, another day of
        // the same year drops the year, and another year shows it in full.
        EXPECT_EQ(QVRefreshTableView::lastUpdatedText(time, now), c.text);
    }
}

TEST_F(QVRefreshTableViewTest, LastUpdateIsKeptInTheUserDefaultsAcrossTables) {
    // The test clock sets the time the table reads, so the saved time can be checked exactly.
    clock->set(*DateHelpers::dateWithDateString("2024-05-15 10:20:00"));
    table->headerBeginRefreshing();
    EXPECT_EQ(header().lastUpdatedLabel()->text(), "最后更新：无记录");
    clock->set(*DateHelpers::dateWithDateString("2024-05-15 10:21:00"));
    table->headerEndRefreshing();
    // The time saved is the one at the end of the refresh, 10:21, not at its start, 10:20.
    EXPECT_EQ(header().lastUpdatedLabel()->text(), "最后更新：今天 10:21");
    EXPECT_EQ(UserDefaults::standard()->doubleValue(QVRefreshTableView::kLastUpdatedTimeKey), clock->now());

    // A list made the next day (after a restart) reads the time back.
    clock->set(*DateHelpers::dateWithDateString("2024-05-16 08:00:00"));
    // A new table reads the saved time from user defaults; one day later, that time is no longer
    // today.
    auto later = makeTable();
    EXPECT_EQ(later->refreshHeader()->lastUpdatedLabel()->text(), "最后更新：05-15 10:21");
}

class Owner {
public:
    int refreshes = 0;
    int loads = 0;
    void refresh() { ++refreshes; }
    void load() { ++loads; }
};

TEST_F(QVRefreshTableViewTest, TargetActionFormsCallTheTargetWhileItLives) {
    auto owner = std::make_shared<Owner>();
    auto t = View::make<QVRefreshTableView>(Rect{0, 0, 320, 568});
    // The table keeps only weak references to the owner, so it does not keep the owner alive.
    t->initDownPullRefreshWithTarget(std::weak_ptr<Owner>(owner), &Owner::refresh);
    t->initUpPullRefreshWithTarget(std::weak_ptr<Owner>(owner), &Owner::load);
    t->headerBeginRefreshing();
    t->footerBeginRefreshing();
    EXPECT_EQ(owner->refreshes, 1);
    EXPECT_EQ(owner->loads, 1);

    t->headerEndRefreshing();
    t->footerEndRefreshing();
    owner.reset();
    // With the owner gone the method is not called, yet the header still enters its refreshing
    // state.
    t->headerBeginRefreshing();  // the target is gone: nothing to call
    t->footerBeginRefreshing();
    EXPECT_EQ(t->refreshHeader()->state(), State::Refreshing);
}

TEST_F(QVRefreshTableViewTest, AttachingAgainReplacesTheControl) {
    int second = 0;
    // Attaching again replaces the controls rather than adding new ones, so only the new blocks
    // run.
    table->initDownPullRefreshWithBlock([&] { ++second; });
    table->initUpPullRefreshWithBlock([&] { second += 10; });
    int headers = 0, footers = 0;
    for (const auto& sub : table->subviews()) {
        headers += std::dynamic_pointer_cast<RefreshHeader>(sub) != nullptr;
        footers += std::dynamic_pointer_cast<RefreshFooter>(sub) != nullptr;
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(footers, 1);
    table->headerBeginRefreshing();
    table->footerBeginRefreshing();
    // One refresh adds 1 and one load adds 10, so 11 shows each new block ran once and the old
    // ones never ran.
    EXPECT_EQ(second, 11);
    EXPECT_EQ(refreshes + loads, 0);
}

TEST_F(QVRefreshTableViewTest, HiddenControlsEndTheirRefreshAndIgnorePulls) {
    table->headerBeginRefreshing();
    table->footerBeginRefreshing();
    // Hiding a control ends its refresh and puts it back to idle.
    table->hiddenTableViewHeader();
    table->hiddenTableViewFooter();
    EXPECT_EQ(header().state(), State::Idle);
    EXPECT_EQ(footer().state(), State::Idle);
    EXPECT_TRUE(header().isHidden());
    EXPECT_TRUE(footer().isHidden());
    advance(1.0);

    pullDown();
    advance(1.0);
    pullUp();
    // The counts of 1 come from the begin calls at the start; the drags while hidden added
    // nothing.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(loads, 1);
    advance(1.0);

    // Only the footer is shown again, so only pull-up works again.
    table->showTableViewFooter();
    EXPECT_FALSE(footer().isHidden());
    pullUp();
    EXPECT_EQ(loads, 2);
}

TEST_F(QVRefreshTableViewTest, WithoutControlsTheCallsDoNothing) {
    // Built with no init call, the table has neither header nor footer, and every call below must
    // do nothing.
    auto bare = View::make<QVRefreshTableView>(Rect{0, 0, 320, 568});
    bare->headerEndRefreshing();
    bare->footerEndRefreshing();
    bare->noticeNoMoreData();
    bare->resetNoMoreData();
    bare->headerBeginRefreshing();
    bare->footerBeginRefreshing();
    bare->hiddenTableViewHeader();
    bare->hiddenTableViewFooter();
    bare->showTableViewFooter();
    EXPECT_EQ(bare->refreshHeader(), nullptr);
    EXPECT_EQ(bare->refreshFooter(), nullptr);
}

TEST_F(QVRefreshTableViewTest, GalleryShowsTheHeaderRefreshingAndTheFooterWithNoMoreData) {
    clock->set(*DateHelpers::dateWithDateString("2024-05-15 09:41:00"));
    // A refresh that runs to its end saves 09:41 as the last update, which the second refresh
    // shows as today.
    table->headerBeginRefreshing();
    table->headerEndRefreshing();
    advance(1.0);
    table->headerBeginRefreshing();
    advance(1.0);
    EXPECT_NE(ui.find("正在刷新数据中..."), nullptr);
    EXPECT_NE(ui.find("最后更新：今天 09:41"), nullptr);
    EXPECT_NE(ui.find("第1条记录"), nullptr);
    EXPECT_FALSE(ui.snapshot("qv_refresh_table_header_refreshing").empty());

    table->headerEndRefreshing();
    // Ending the refresh would reset the footer to idle, so noticeNoMoreData comes after it to
    // leave the footer showing no more data.
    table->noticeNoMoreData();
    advance(1.0);
    holdPastTheEnd();
    EXPECT_NE(ui.find("已经全部加载完毕"), nullptr);
    EXPECT_NE(ui.find("第20条记录"), nullptr);
    EXPECT_FALSE(ui.snapshot("qv_refresh_table_no_more_data").empty());
}

} // namespace
} // namespace vk::test
