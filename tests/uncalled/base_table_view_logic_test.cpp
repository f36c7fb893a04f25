// A screen around a refreshing table of the app's base cells: the wrappers
// reach the table's controls, and the cells behave as platform cells.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"
#include "uncalled/BaseTableViewCell.h"
#include "uncalled/BaseTableViewLogicViewController.h"

namespace vk::test {
namespace {

using State = RefreshControl::State;

// Always reports 20 rows and reuses "row" cells. Each label is numbered from row + 1, so row 2
// shows "第3行".
class Rows : public TableViewDataSource {
public:
    int numberOfRows(TableView&, int) override { return 20; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& tv, const IndexPath& ip) override {
        auto cell = tv.dequeueReusableCell("row");
        if (!cell) cell = View::make<BaseTableViewCell>(TableViewCell::Style::Default, "row");
        cell->textLabel()->setText("第" + std::to_string(ip.row + 1) + "行");
        return cell;
    }
};

// A list screen as one would be written on the base: its table made in its
// views hook, its refresh actions its own member functions.
class ListScreen : public BaseTableViewLogicViewController {
public:
    int refreshes = 0;
    int loads = 0;
    void refresh() { ++refreshes; }
    void load() { ++loads; }

protected:
    // The table fills the view's bounds, and setTableView hands it to the base so that every
    // wrapper acts on it.
    void createViews() override {
        auto table = View::make<QVRefreshTableView>(view()->bounds());
        table->setDataSource(rows);
        view()->addSubview(table);
        setTableView(table);
    }
    // shared_from_this requires the screen to be owned by a shared_ptr, which ViewController::make
    // in SetUp provides. refresh and load become the header's and footer's actions.
    void createEvents() override {
        auto self = std::static_pointer_cast<ListScreen>(shared_from_this());
        initDownPullRefreshWithTarget<ListScreen>(self, &ListScreen::refresh);
        initUpPullRefreshWithTarget<ListScreen>(self, &ListScreen::load);
    }
    // Kept as a member so the data source lives as long as the screen.
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

class BaseTableViewLogicTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        screen = ViewController::make<ListScreen>();
        window = View::make<Window>(Rect{0, 0, 320, 568});
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    void TearDown() override {
        window->setHidden(true);
        window.reset();
        screen.reset();
        UiTest::TearDown();
    }
    // Both dereference the table's controls, so they are only valid once the screen's table
    // exists.
    RefreshHeader& header() { return *screen->tableView()->refreshHeader(); }
    RefreshFooter& footer() { return *screen->tableView()->refreshFooter(); }

    std::shared_ptr<ListScreen> screen;
    std::shared_ptr<Window> window;
};

TEST_F(BaseTableViewLogicTest, WrappersReachTheTablesControls) {
    struct Step {
        const char* call;
        std::function<void(BaseTableViewLogicViewController&)> run;
        State header;
        State footer;
        bool headerHidden;
        bool footerHidden;
        int refreshes;
        int loads;
    };
    using S = BaseTableViewLogicViewController;
    // The steps run in order on one screen, and each row gives the expected state after its call.
    // noticeNoMoreData during a header refresh sets the footer to NoMoreData, and
    // headerEndRefreshing returns it to Idle. footerBeginRefreshing in NoMoreData leaves loads at
    // 1. hiddenTableViewHeader also ends the header's refresh.
    const Step steps[] = {
        {"headerBeginRefreshing", &S::headerBeginRefreshing, State::Refreshing, State::Idle, false, false, 1, 0},
        {"noticeNoMoreData", &S::noticeNoMoreData, State::Refreshing, State::NoMoreData, false, false, 1, 0},
        // The end of a refresh lets the footer load again.
        {"headerEndRefreshing", &S::headerEndRefreshing, State::Idle, State::Idle, false, false, 1, 0},
        {"footerBeginRefreshing", &S::footerBeginRefreshing, State::Idle, State::Refreshing, false, false, 1, 1},
        {"footerEndRefreshing", &S::footerEndRefreshing, State::Idle, State::Idle, false, false, 1, 1},
        {"noticeNoMoreData", &S::noticeNoMoreData, State::Idle, State::NoMoreData, false, false, 1, 1},
        {"footerBeginRefreshing", &S::footerBeginRefreshing, State::Idle, State::NoMoreData, false, false, 1, 1},
        {"resetNoMoreData", &S::resetNoMoreData, State::Idle, State::Idle, false, false, 1, 1},
        {"footerBeginRefreshing", &S::footerBeginRefreshing, State::Idle, State::Refreshing, false, false, 1, 2},
        {"hiddenTableViewFooter", &S::hiddenTableViewFooter, State::Idle, State::Idle, false, true, 1, 2},
        {"showTableViewFooter", &S::showTableViewFooter, State::Idle, State::Idle, false, false, 1, 2},
        {"headerBeginRefreshing", &S::headerBeginRefreshing, State::Refreshing, State::Idle, false, false, 2, 2},
        {"hiddenTableViewHeader", &S::hiddenTableViewHeader, State::Idle, State::Idle, true, false, 2, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.call);
        // Each member function pointer is wrapped in std::function and called on the screen.
        step.run(*screen);
        // Half a second lets each state change and action run before the checks.
        ui.advance(0.5);
        EXPECT_EQ(header().state(), step.header);
        EXPECT_EQ(footer().state(), step.footer);
        EXPECT_EQ(header().isHidden(), step.headerHidden);
        EXPECT_EQ(footer().isHidden(), step.footerHidden);
        EXPECT_EQ(screen->refreshes, step.refreshes);
        EXPECT_EQ(screen->loads, step.loads);
    }
}

// A drag downward from the top offset runs refresh. The header refresh is ended before a drag
// upward at the bottom offset, which must run load once.
TEST_F(BaseTableViewLogicTest, PullingRunsTheScreensActions) {
    auto& table = *screen->tableView();
    table.setContentOffset(table.minimumContentOffset());
    ASSERT_TRUE(ui.drag({160, 100}, {160, 400}));
    ui.advance(0.5);
    EXPECT_EQ(screen->refreshes, 1);
    screen->headerEndRefreshing();
    table.setContentOffset(table.maximumContentOffset());
    ASSERT_TRUE(ui.drag({160, 500}, {160, 200}));
    ui.advance(0.5);
    EXPECT_EQ(screen->loads, 1);
}

// After noticeNoMoreData, setting the automatic flag puts a new footer in place. The new footer
// starts Idle, and the old one is removed from the table.
TEST_F(BaseTableViewLogicTest, SettingTheAutomaticFlagAttachesTheFooterAgainWithItsAction) {
    auto before = screen->tableView()->refreshFooter();
    screen->noticeNoMoreData();
    screen->setAutomaticallyRefresh(true);
    EXPECT_TRUE(screen->automaticallyRefresh());
    auto after = screen->tableView()->refreshFooter();
    ASSERT_TRUE(after);
    EXPECT_NE(after, before) << "a new footer";
    EXPECT_EQ(before->superview(), nullptr) << "the old one is gone";
    EXPECT_EQ(after->state(), State::Idle);
    screen->footerBeginRefreshing();
    EXPECT_EQ(screen->loads, 1) << "the new footer runs the screen's action";
}

// A bare controller has no table. Every wrapper then returns without effect, and neither block is
// ever run.
TEST_F(BaseTableViewLogicTest, WithoutATableEveryWrapperDoesNothing) {
    auto bare = ViewController::make<BaseTableViewLogicViewController>();
    int runs = 0;
    bare->initDownPullRefreshWithBlock([&] { ++runs; });
    bare->initUpPullRefreshWithBlock([&] { ++runs; });
    bare->headerBeginRefreshing();
    bare->footerBeginRefreshing();
    bare->headerEndRefreshing();
    bare->footerEndRefreshing();
    bare->hiddenTableViewHeader();
    bare->hiddenTableViewFooter();
    bare->showTableViewFooter();
    bare->noticeNoMoreData();
    bare->resetNoMoreData();
    bare->setAutomaticallyRefresh(true);
    EXPECT_EQ(bare->tableView(), nullptr);
    EXPECT_EQ(runs, 0);
}

TEST_F(BaseTableViewLogicTest, BaseCellsShowTheirRowAndSelectAsPlatformCells) {
    auto& table = *screen->tableView();
    // Section 0, row 2, so Rows numbers it "第3行".
    auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(table.cellForRow({0, 2}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "第3行");
    cell->setSelected(true);
    EXPECT_TRUE(cell->isSelected());
    cell->setSelected(false);
    EXPECT_FALSE(cell->isSelected());
}

} // namespace
} // namespace vk::test
