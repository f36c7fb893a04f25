/*
 * Tests for the my-task screen. It holds three list pages, one per task state (0 under review, 1
 * passed, 2 rejected), switched by a strip of tabs. SetUp serves TaskAdvertList by State from name
 * lists of 45, 50 and 2 rows, in pages of 20 as the paging steps show. open waits until all three
 * pages have settled. pull drags a list from its top edge downward to refresh or from its bottom
 * edge upward to load more. Tests check the requests sent, the rows shown, the footer state and
 * the shown messages.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "EarnTestSupport.h"
#include "earn/DetailedBillCell.h"
#include "earn/DetailedTaskTableView.h"
#include "earn/MyTaskViewController.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Screen.h"
#include "widgets/KZTPageSelectView.h"
#include "widgets/QVRefreshTableView.h"

namespace vk::test {
namespace {

using State = RefreshControl::State;

class TaskListTest : public EarnTest {
protected:
    void SetUp() override {
        EarnTest::SetUp();
        AnalyticsClient::shared().reset();
        // The last argument goes to servePages as given.
        servePages("TaskAdvertList", "State", {{"0", review}, {"1", passed}, {"2", rejected}}, true);
    }

    std::shared_ptr<MyTaskViewController> open() {
        auto screen = show(ViewController::make<MyTaskViewController>());
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(settled(screen->page(i)));
        return screen;
    }

    // Moves the list to the matching edge first, so that the 250-point drag begins at that edge
    // and starts a pull.
    void pull(DetailedListView& page, bool down) {
        QVRefreshTableView& table = page.tableView();
        table.setContentOffset(down ? table.minimumContentOffset() : table.maximumContentOffset());
        const Rect seen = ui.visibleRect(table);
        const double x = seen.center().x;
        if (down) {
            ASSERT_TRUE(ui.drag({x, seen.y + 5}, {x, seen.y + 255}));
        } else {
            ASSERT_TRUE(ui.drag({x, seen.maxY() - 5}, {x, seen.maxY() - 255}));
        }
    }

    std::vector<std::string> review = names("审核任务", 45);
    std::vector<std::string> passed = names("通过任务", 50);
    std::vector<std::string> rejected = names("未通过任务", 2);
};

TEST_F(TaskListTest, OpeningAsksForPageOneOfEachStateAndTheStripSwitchesWithoutRequests) {
    auto screen = open();
    auto requests = service.requestsFor("TaskAdvertList");
    ASSERT_EQ(requests.size(), 3u);
    std::set<std::string> states;
    for (const auto& request : requests) {
        EXPECT_EQ(request.value("CurrentPage"), "1");
        EXPECT_FALSE(request.has("MinuteType"));
        states.insert(request.value("State"));
    }
    EXPECT_EQ(states, (std::set<std::string>{"0", "1", "2"}));
    EXPECT_EQ(screen->title(), "我的任务");
    EXPECT_EQ(AnalyticsClient::shared().events(), std::vector<std::string>{"MyTask"});
    const Rect screenBounds = Screen::main().bounds();
    EXPECT_EQ(screen->pageSelectView().frame(), (Rect{0, 0, screenBounds.width, 44}));
    // The page lies below the 44-point strip, and its height is the screen height less 64 and the
    // strip.
    EXPECT_EQ(screen->page(1).frame(), (Rect{0, 44, screenBounds.width, screenBounds.height - 64 - 44}));
    EXPECT_EQ(screen->taskPage(2).type(), TaskStateRejected);

    service.clearRequests();
    struct Case {
        const char* tab;
        const char* row;
        size_t shown;
    };
    for (Case c : {Case{"已通过", "通过任务 1", 1}, Case{"不通过", "未通过任务 2", 2}, Case{"审核中", "审核任务 1", 0}}) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(ui.tap(c.tab));
        advance(0.5);
        // Switching tabs only hides and shows the pages. Tab 已通过 shows page 1, 不通过 shows page 2
        // and 审核中 shows page 0.
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(screen->page(i).isHidden(), i != c.shown);
        EXPECT_NE(ui.find(c.row), nullptr);
    }
    // Index 9 matches no tab and leaves page 2 showing.
    screen->pageSelectViewDidChangeSelectIndex(screen->pageSelectView(), 9);
    EXPECT_FALSE(screen->page(2).isHidden());
    settle();
    // Switching tabs sends no request.
    EXPECT_TRUE(service.requestsFor("TaskAdvertList").empty());
}

TEST_F(TaskListTest, RowsShowNameMoneyAndCreateTimeOnly) {
    // A single row carrying every field. Only the name, the money (2 is shown as 2.00) and the
    // create time appear; the State text and the URL are not displayed.
    service.handle("TaskAdvertList", [](const RecordedRequest&) {
        return ScriptedReply::json({{"result", 1}, {"tip", ""}, {"total", 1}, {"page", 1}, {"records", 1},
                                    {"rows", {{{"Name", "下载体验应用"}, {"Money", 2}, {"CreateTime", "2024-05-01 10:00:00"},
                                               {"URL", "http://127.0.0.1/rw"}, {"State", "审核中状态"}}}}});
    });
    auto screen = open();
    screen->page(0).tableView().layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<DetailedBillCell>(
        screen->page(0).tableView().cellForRow(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel().text(), "下载体验应用");
    EXPECT_EQ(cell->minutesLabel().text(), "2.00元");
    EXPECT_EQ(cell->timeLabel().text(), "2024-05-01 10:00:00");
    EXPECT_EQ(ui.find("审核中状态"), nullptr);
    EXPECT_EQ(ui.find("http://127.0.0.1/rw", true), nullptr);
}

TEST_F(TaskListTest, PagingOfEachStateUpToTheEndWithFailures) {
    auto screen = open();
    struct Step {
        size_t page;
        bool down;
        bool fails;
        const char* asked;
        size_t rows;
        State footer;
    };
    // Each step shows the page number asked for and the rows that follow. Page 0 loads more with 2
    // (40 rows). A failed 3 keeps 40 and shows the tip. Asking 3 again gives all 45 and no more
    // data. For page 1, a refresh asks 1 and replaces 40 rows with 20. Page 2's two rows survive a
    // failed refresh. A refresh that succeeds ends with no more data, since 2 is under 20.
    const Step steps[] = {
        {0, false, false, "2", 40, State::Idle},
        {0, false, true, "3", 40, State::Idle},
        {0, false, false, "3", 45, State::NoMoreData},
        {1, false, false, "2", 40, State::Idle},
        {1, true, false, "1", 20, State::Idle},
        {2, true, true, "1", 2, State::Idle},
        {2, true, false, "1", 2, State::NoMoreData},
    };
    const std::vector<std::string>* lists[] = {&review, &passed, &rejected};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.page) + (step.down ? " down " : " up ") + step.asked);
        DetailedListView& page = screen->page(step.page);
        // The strip is given the page index plus one.
        screen->pageSelectView().setPageSelectedWithIndex(int(step.page) + 1);
        advance(0.5);
        service.clearRequests();
        if (step.fails)
            service.replyOnce("TaskAdvertList", ScriptedReply::json({{"result", 0}, {"tip", "网络不给力"}}));
        pull(page, step.down);
        auto asked = waitForRequests("TaskAdvertList");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].value("CurrentPage"), step.asked);
        EXPECT_EQ(asked[0].value("State"), std::to_string(step.page));
        ASSERT_TRUE(settled(page));
        settle();
        EXPECT_EQ(shownNames(page), firstNames(*lists[step.page], step.rows));
        EXPECT_EQ(page.tableView().refreshFooter()->state(), step.footer);
        EXPECT_EQ(message(), step.fails ? "网络不给力" : "");
        // Gives the failure message time to go before the next step.
        advance(3);
    }
}

// The pull-down's page 1 comes back before the pull-up's page 2, which then
// follows it: the list is the service's first two pages, in order.
TEST_F(TaskListTest, APullUpAnsweredAfterAPullDownFollowsTheNewFirstPage) {
    auto screen = open();
    DetailedListView& page = screen->page(0);
    {
        std::lock_guard lock(gateMutex);
        // Holds the replies for page 1 and page 2 behind separate gates. The pull-up asks for page
        // 2 and the header refresh for page 1, which makes five requests with the three sent on
        // opening.
        gates[1] = "page 1";
        gates[2] = "page 2";
    }
    pull(page, false);
    page.tableView().headerBeginRefreshing();  // the spinner covers the list
    waitForRequests("TaskAdvertList", 5);
    ASSERT_TRUE(service.waitUntilHeld("page 1"));
    service.release("page 1");
    ASSERT_TRUE(service.waitUntilAnswered("page 1"));
    ASSERT_TRUE(tookAReply(page));
    ASSERT_TRUE(service.waitUntilHeld("page 2"));
    service.release("page 2");
    ASSERT_TRUE(settled(page));
    settle();
    EXPECT_EQ(shownNames(page), firstNames(review, 40));
    // Page 1 and page 2 have been taken in order, so the next page to ask for is 3.
    EXPECT_EQ(page.currentPage(), 3);
}

TEST_F(TaskListTest, GalleryShowsEachStatePage) {
    auto screen = open();
    // Each page is photographed only after its spinner has faded.
    advance(1);  // the spinner fades
    EXPECT_FALSE(ui.snapshot("earn_tasks_under_review").empty());
    ASSERT_TRUE(ui.tap("已通过"));
    advance(0.5);
    advance(1);  // the spinner fades
    EXPECT_FALSE(ui.snapshot("earn_tasks_passed").empty());
    ASSERT_TRUE(ui.tap("不通过"));
    advance(0.5);
    advance(1);  // the spinner fades
    EXPECT_FALSE(ui.snapshot("earn_tasks_rejected").empty());
}

} // namespace
} // namespace vk::test
