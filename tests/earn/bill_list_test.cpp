/*
 * Tests the balance screen's three bill lists against the fixture's fake paged server: the first
 * page of each type on opening, switching with the page strip, row contents, paging with failures,
 * two pulls overlapping, malformed replies, memory over a very long list, and gallery snapshots.
 * The lists are served by MinuteType, with 50 rows for type 1, 45 for type 2 and 3 for type 3, in
 * pages of 20. Type 1 therefore spans three pages, and its third page holds 10 rows. Pulls are
 * real drags from the table's visible edge. Replies can be held behind named gates to force the
 * order in which they arrive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "EarnTestSupport.h"
#include "earn/DetailedBillCell.h"
#include "earn/DetailedBillTableView.h"
#include "earn/DetailedBillViewController.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Screen.h"
#include "support/PeakMemory.h"
#include "widgets/KZTPageSelectView.h"
#include "widgets/QVRefreshTableView.h"

namespace vk::test {
namespace {

using State = RefreshControl::State;

class BillListTest : public EarnTest {
protected:
    void SetUp() override {
        EarnTest::SetUp();
        AnalyticsClient::shared().reset();
        // The maps are moved into the handler when SetUp runs, so later changes to self, fans or
        // taken do not reach the served rows.
        servePages("MinuteList", "MinuteType", {{"1", self}, {"2", fans}, {"3", taken}}, false);
    }

    // Every test opens through here, so each one starts only after the three first-page loads have
    // ended and their spinners have gone.
    std::shared_ptr<DetailedBillViewController> open() {
        auto screen = show(ViewController::make<DetailedBillViewController>());
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(settled(screen->page(i)));
        return screen;
    }

    // A finger pulls the list down past its top, or up past its end.
    void pullDown(DetailedListView& page) {
        QVRefreshTableView& table = page.tableView();
        // Starting at the minimum offset means the 250-point drag goes past the top at once, which
        // is what starts the header's refresh.
        table.setContentOffset(table.minimumContentOffset());
        const Rect seen = ui.visibleRect(table);
        ASSERT_TRUE(ui.drag({seen.center().x, seen.y + 5}, {seen.center().x, seen.y + 5 + 250}));
    }
    void pullUp(DetailedListView& page) {
        QVRefreshTableView& table = page.tableView();
        // Likewise, starting at the maximum offset makes the upward drag pass the end and start
        // the footer's refresh.
        table.setContentOffset(table.maximumContentOffset());
        const Rect seen = ui.visibleRect(table);
        ASSERT_TRUE(ui.drag({seen.center().x, seen.maxY() - 5}, {seen.center().x, seen.maxY() - 5 - 250}));
    }
    State footerState(DetailedListView& page) { return page.tableView().refreshFooter()->state(); }

    std::vector<std::string> self = names("自己赚", 50);
    std::vector<std::string> fans = names("粉丝赚", 45);
    std::vector<std::string> taken = names("提现", 3);
};

TEST_F(BillListTest, OpeningAsksForPageOneOfEachTypeAndShowsBothBalances) {
    auto screen = open();
    auto requests = service.requestsFor("MinuteList");
    // Exactly one request per type; a retry or a second load on opening would raise this count.
    ASSERT_EQ(requests.size(), 3u);
    std::set<std::string> types;
    for (const auto& request : requests) {
        EXPECT_EQ(request.value("CurrentPage"), "1");
        types.insert(request.value("MinuteType"));
    }
    EXPECT_EQ(types, (std::set<std::string>{"1", "2", "3"}));
    EXPECT_EQ(screen->title(), "我的余额");
    // SetUp resets the analytics client, so this single event must come from opening the screen.
    EXPECT_EQ(AnalyticsClient::shared().events(), std::vector<std::string>{"BountyBalance"});

    EXPECT_EQ(screen->moneyLabel().text(), "赏金\n12.50元");
    EXPECT_EQ(screen->minuteLabel().text(), "话费\n100分钟");
    const double W = Screen::main().bounds().width;
    EXPECT_EQ(screen->moneyLabel().frame(), (Rect{30, 20, 120, 120}));
    EXPECT_EQ(screen->minuteLabel().frame(), (Rect{W - 150, 20, 120, 120}));
    // A radius of 60 on a 120-point square makes the label a circle.
    EXPECT_EQ(screen->moneyLabel().cornerRadius(), 60);
    EXPECT_EQ(screen->cashingOutButton().frame(), (Rect{(W - 120) / 2, 145, 120, 40}));
    EXPECT_EQ(screen->pageSelectView().frame().y, 200);
    // The list runs from 244 down to the screen's height less 64, so on a screen 568 high it is
    // 260 tall.
    EXPECT_EQ(screen->page(0).frame(), (Rect{0, 244, W, Screen::main().bounds().height - 64 - 244}));
    EXPECT_EQ(screen->billPage(2).type(), BillTypeWithdrawals);
    EXPECT_NE(ui.find("自己赚 1"), nullptr);
    EXPECT_EQ(ui.find("粉丝赚 1"), nullptr) << "the second page starts hidden";
}

TEST_F(BillListTest, TheStripShowsOnePageAndSendsNothing) {
    auto screen = open();
    service.clearRequests();
    struct Case {
        int index;
        size_t shown;
    };
    // Indices 1 to 3 show pages 0 to 2. The out-of-range values 0 and 7 both show the last page.
    for (Case c : {Case{2, 1}, Case{1, 0}, Case{3, 2}, Case{7, 2}, Case{0, 2}}) {
        SCOPED_TRACE(c.index);
        screen->pageSelectViewDidChangeSelectIndex(screen->pageSelectView(), c.index);
        // After each change exactly one of the three pages is visible.
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(screen->page(i).isHidden(), i != c.shown);
    }
    ASSERT_TRUE(ui.tap("粉丝赚"));
    advance(0.5);
    EXPECT_FALSE(screen->page(1).isHidden());
    EXPECT_NE(ui.find("粉丝赚 1"), nullptr) << "the hidden page kept its rows";
    ASSERT_TRUE(ui.tap("提现明细"));
    advance(0.5);
    EXPECT_NE(ui.find("提现 1"), nullptr);
    // settle lets any late request go out before the check that switching sent none.
    settle();
    EXPECT_TRUE(service.requestsFor("MinuteList").empty());
}

TEST_F(BillListTest, RowsShowNameAmountAndTime) {
    // One fixed reply serves every type: a whole amount, a fractional amount, and an empty time.
    service.handle("MinuteList", [](const RecordedRequest&) {
        return ScriptedReply::json({{"result", 1}, {"tip", ""}, {"total", 1}, {"page", 1}, {"records", 2},
                                    {"totalminute", 3},
                                    {"rows", {{{"Name", "签到"}, {"Minute", 3}, {"PayTime", "2024-05-02 08:12:00"}},
                                              {{"Name", "浏览广告"}, {"Minute", 0.125}, {"PayTime", ""}}}}});
    });
    auto screen = open();
    // Layout first, so that row 0 has a cell when cellForRow is asked for it.
    screen->page(0).tableView().layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<DetailedBillCell>(
        screen->page(0).tableView().cellForRow(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel().text(), "签到");
    EXPECT_EQ(cell->minutesLabel().text(), "3.00元");
    EXPECT_EQ(cell->timeLabel().text(), "2024-05-02 08:12:00");
    EXPECT_EQ(cell->timeLabel().alignment(), TextAlignment::Right);
    EXPECT_EQ(cell->frame().height, 70);
    EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::None);
    EXPECT_EQ(cell->reuseIdentifier(), "DetailedBillCell");
    // 0.125 shows as 0.12: amounts keep two decimals, and this half rounds down.
    EXPECT_NE(ui.find("0.12元"), nullptr);
    // A tap does nothing.
    ASSERT_TRUE(ui.tap("签到"));
    advance(0.5);
    EXPECT_EQ(navigation->topViewController(), screen.get());
}

TEST_F(BillListTest, PagingThroughFirstNextAndLastPageWithAFailureAtEachStep) {
    auto screen = open();
    DetailedListView& page = screen->page(0);
    struct Step {
        const char* name;
        bool pullDown;              // else a pull-up
        bool fails;
        std::string askedPage;
        size_t rowsAfter;
        State footer;
    };
    // With 50 rows in pages of 20, the steps go as follows. A failed step leaves the rows and the
    // next page unchanged, so the retry asks for the same page. Page 3 brings the count to 50 and
    // marks no more data. A pull-down replaces everything with page 1, back to 20 rows, and resets
    // paging, so the next pull-up asks for page 2.
    const Step steps[] = {
        {"next page fails", false, true, "2", 20, State::Idle},
        {"next page", false, false, "2", 40, State::Idle},
        {"last page fails", false, true, "3", 40, State::Idle},
        {"last page", false, false, "3", 50, State::NoMoreData},
        {"pull-up at the end asks nothing", false, false, "", 50, State::NoMoreData},
        {"pull-down fails", true, true, "1", 50, State::Idle},
        {"pull-down", true, false, "1", 20, State::Idle},
        {"next page after the pull-down", false, false, "2", 40, State::Idle},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        service.clearRequests();
        if (step.fails)
            service.replyOnce("MinuteList", ScriptedReply::json({{"result", 0}, {"tip", "服务器繁忙"}}));
        if (step.pullDown) pullDown(page);
        else pullUp(page);
        if (!step.askedPage.empty()) {
            auto asked = waitForRequests("MinuteList");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].value("CurrentPage"), step.askedPage);
            EXPECT_EQ(asked[0].value("MinuteType"), "1");
        }
        ASSERT_TRUE(settled(page));
        settle();
        // The pull at the end must send nothing; this is checked after settle has let any request
        // out.
        if (step.askedPage.empty()) {
            EXPECT_TRUE(service.requestsFor("MinuteList").empty());
        }
        EXPECT_EQ(shownNames(page), firstNames(self, step.rowsAfter));
        EXPECT_EQ(page.tableView().numberOfRows(0), static_cast<int>(step.rowsAfter));
        // A failed pull-down still puts the footer back to Idle after the list has reached its
        // end.
        EXPECT_EQ(footerState(page), step.footer);
        EXPECT_FALSE(page.tableView().refreshHeader()->isRefreshing());
        EXPECT_EQ(message(), step.fails ? "服务器繁忙" : "");
        // Three seconds let the message HUD go, so the next step's message check starts from none.
        advance(3);  // the message goes
    }
}

TEST_F(BillListTest, OverlappingPullDownAndPullUpEndWithTheServersRowsInOrder) {
    struct Case {
        const char* name;
        bool pullUpFirst;
        bool pullUpAnsweredLast;  // page 3 after page 1
    };
    const Case cases[] = {
        {"pull-down while a pull-up is pending, pull-up answered last", true, true},
        {"pull-down while a pull-up is pending, pull-down answered last", true, false},
        {"pull-up while a pull-down is pending, pull-down answered last", false, false},
        {"pull-up while a pull-down is pending, pull-up answered last", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Gates from the previous case must not hold this case's requests. The lock is the one
            // the handler takes when it reads gates.
            std::lock_guard lock(gateMutex);
            gates.clear();
        }
        auto screen = open();
        DetailedListView& page = screen->page(0);
        pullUp(page);
        ASSERT_TRUE(settled(page));
        // From 40 rows, page 3 is the next pull-up's page and page 1 is the pull-down's.
        ASSERT_EQ(page.lines().size(), 40u);
        // Both replies are held, then let go one after the other.
        const std::string pageOne = std::string(c.name) + ": page 1", pageThree = std::string(c.name) + ": page 3";
        {
            std::lock_guard lock(gateMutex);
            // The gates are set only after the first pull-up, so its page 2 reply was never held.
            gates[1] = pageOne;
            gates[3] = pageThree;
        }
        service.clearRequests();
        // The first pull by a finger; the spinner then covers the list, so
        // the second one starts its control as a pull would.
        if (c.pullUpFirst) {
            pullUp(page);
            page.tableView().headerBeginRefreshing();
        } else {
            pullDown(page);
            page.tableView().footerBeginRefreshing();
        }
        auto asked = waitForRequests("MinuteList", 2);
        ASSERT_EQ(asked.size(), 2u);
        std::set<std::string> pages{asked[0].value("CurrentPage"), asked[1].value("CurrentPage")};
        // Compared as a set, because the two requests may go out in either order.
        EXPECT_EQ(pages, (std::set<std::string>{"1", "3"}));
        const std::string& first = c.pullUpAnsweredLast ? pageOne : pageThree;
        const std::string& last = c.pullUpAnsweredLast ? pageThree : pageOne;
        // Waiting until the reply is held makes sure the release cannot come before the hold.
        ASSERT_TRUE(service.waitUntilHeld(first));
        service.release(first);
        ASSERT_TRUE(service.waitUntilAnswered(first));
        // The service having answered is not enough; tookAReply waits until the page has handled
        // the reply, which ends both controls.
        ASSERT_TRUE(tookAReply(page));
        EXPECT_TRUE(hasSpinner(page)) << "the spinner stays while a request is left";
        ASSERT_TRUE(service.waitUntilHeld(last));
        service.release(last);
        ASSERT_TRUE(settled(page));
        settle();
        const auto shown = shownNames(page);
        const std::set<std::string> distinct(shown.begin(), shown.end());
        EXPECT_EQ(distinct.size(), shown.size()) << "no row twice";
        // In every order the pull-down's page 1 wins over the pull-up's page 3, so no rows from
        // page 3 are appended.
        EXPECT_EQ(shown, firstNames(self, 20)) << "the list is the service's first page";
        EXPECT_EQ(page.currentPage(), 2) << "a pull-up asks for page 2 next";
        // Popping lets the next case open a fresh screen with a fresh list.
        navigation->pop(false);
        settle();
    }
}

TEST_F(BillListTest, BadRepliesNeitherCrashNorDuplicate) {
    struct Case {
        const char* name;
        nlohmann::json reply;
        size_t rows;           // after the first page
        std::string firstRow;  // "" when none
    };
    auto rowsOf = [](int count, const nlohmann::json& amount) {
        nlohmann::json rows = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            rows.push_back({{"Name", "行" + std::to_string(i + 1)}, {"Minute", amount}, {"PayTime", "2024-05-01"}});
        return rows;
    };
    // The defaults of page 1 and total 1 make each reply one complete page unless a case passes
    // other values.
    auto reply = [](nlohmann::json rows, std::int64_t page = 1, std::int64_t total = 1) {
        return nlohmann::json{{"result", 1}, {"tip", ""}, {"total", total}, {"page", page},
                              {"records", rows.size()}, {"totalminute", 0}, {"rows", rows}};
    };
    nlohmann::json missing = rowsOf(3, 1);
    // One row lacks PayTime. The case expects 0 rows, so the whole reply is dropped, not just that
    // row.
    missing[1].erase("PayTime");
    const Case cases[] = {
        {"no rows", reply(nlohmann::json::array()), 0, ""},
        {"ten thousand rows", reply(rowsOf(10000, 0.5)), 10000, "行1"},
        {"a row without a field", reply(missing), 0, ""},
        {"amounts as text", reply(rowsOf(2, "12.5")), 2, "行1"},
        {"huge amounts", reply(rowsOf(2, 1e300)), 2, "行1"},
        {"negative amounts", reply(rowsOf(2, -3.5)), 2, "行1"},
        {"no rows key", nlohmann::json{{"result", 1}, {"tip", ""}, {"total", 1}, {"page", 1}}, 0, ""},
        {"page zero", reply(rowsOf(2, 1), 0, 1), 2, "行1"},
        {"page past the total", reply(rowsOf(2, 1), 9, 1), 0, ""},
        {"not an object", nlohmann::json::array({1, 2}), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This body answers MinuteList for all three types, including the pull-up below.
        service.reply("MinuteList", c.reply);
        auto screen = open();
        DetailedListView& page = screen->page(0);
        EXPECT_EQ(page.lines().size(), c.rows);
        if (!c.firstRow.empty()) {
            EXPECT_NE(ui.find(c.firstRow), nullptr);
        }
        // Scrolled to the middle and drawn.
        page.tableView().setContentOffset(
            {0, page.tableView().maximumContentOffset().y / 2});
        EXPECT_TRUE(ui.screenImage());
        // Pulling up again never repeats rows.
        pullUp(page);
        ASSERT_TRUE(settled(page));
        const auto shown = shownNames(page);
        // A set of the shown names has the same size only if no row appears twice.
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size());
        navigation->pop(false);
        settle();
        // The extra three seconds let any failure message of this case go before the next case
        // opens.
        advance(3);
    }
}

TEST_F(BillListTest, MemoryFollowsTheRowsInViewNotTheLengthOfTheList) {
    // Sixty thousand rows in one reply of the first list: the lines
    // themselves are kept, but only the rows in view may hold cells, and
    // text laid out for rows seen before stays within its cache.
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < 60000; ++i)
        rows.push_back({{"Name", "行" + std::to_string(i + 1)}, {"Minute", i}, {"PayTime", "2024-05-01 08:00:00"}});
    // The reply is dumped to text once and shared by pointer, so no request has to serialise 60000
    // rows again.
    auto big = std::make_shared<const std::string>(
        nlohmann::json{{"result", 1}, {"tip", ""}, {"total", 1}, {"page", 1}, {"records", rows.size()},
                       {"totalminute", 0}, {"rows", rows}}
            .dump());
    // Dropping the json tree before the baseline keeps its memory out of the measured growth.
    rows = nlohmann::json();
    service.handle("MinuteList", [big](const RecordedRequest& request) {
        // Only type 1 gets the big list; the other two get an empty page, so their loads end
        // quickly.
        return request.value("MinuteType") == "1" ? ScriptedReply{*big}
                                                  : ScriptedReply::json(pageReply({}, 1, false));
    });
    // When the peak cannot be reset, the memory check below is skipped, but the sweep still runs.
    const bool measured = resetPeakMemory();
    const double before = statusMb("VmRSS:");
    auto screen = open();
    DetailedListView& page = screen->page(0);
    ASSERT_EQ(page.lines().size(), 60000u);
    QVRefreshTableView& table = page.tableView();
    // A sweep down the whole list in 400 steps, each drawn.
    const double end = table.maximumContentOffset().y;
    // There are 401 offsets from 0 to the end inclusive, each drawn, so every stretch of the list
    // passes through view.
    for (int step = 0; step <= 400; ++step) {
        table.setContentOffset({0, end * step / 400});
        ASSERT_TRUE(ui.screenImage());
    }
    EXPECT_NE(ui.find("行60000"), nullptr);
    // Fewer than 20 visible cells after the sweep shows that cells are reused rather than made one
    // per row.
    EXPECT_LT(table.visibleCells().size(), 20u);
    if (measured) {
        // The reply itself (text, parse, lines) takes most of this: about
        // 75 MB, and more in a sanitizer build, which keeps freed memory
        // aside for a while.
        EXPECT_LT(statusMb("VmHWM:") - before, 300) << "peak resident memory growth";
    }
}

TEST_F(BillListTest, GalleryShowsEachBillPageFullAndEmpty) {
    {
        auto screen = open();
        advance(1);  // the spinner fades
        EXPECT_FALSE(ui.snapshot("earn_balance_self_earned").empty());
        ASSERT_TRUE(ui.tap("粉丝赚"));
        advance(0.5);
        advance(1);  // the spinner fades
        EXPECT_FALSE(ui.snapshot("earn_balance_fans_earned").empty());
        ASSERT_TRUE(ui.tap("提现明细"));
        advance(0.5);
        advance(1);  // the spinner fades
        EXPECT_FALSE(ui.snapshot("earn_balance_withdrawals").empty());
        // The withdrawals list has 3 rows, a single page, so one pull-up reaches the end.
        pullUp(screen->page(2));
        ASSERT_TRUE(settled(screen->page(2)));
        EXPECT_EQ(footerState(screen->page(2)), State::NoMoreData);
        QVRefreshTableView& table = screen->page(2).tableView();
        // Scrolling past the end by the footer's height brings the footer's text into view for
        // find.
        table.setContentOffset({0, table.maximumContentOffset().y + RefreshFooter::defaultHeight});
        EXPECT_NE(ui.find("已经全部加载完毕"), nullptr);
        advance(1);  // the spinner fades
        EXPECT_FALSE(ui.snapshot("earn_balance_all_loaded").empty());
        navigation->pop(false);
        settle();
    }
    // Now every type gets an empty page, for the empty-list snapshot.
    service.reply("MinuteList", pageReply({}, 1, false));
    open();
    advance(1);  // the spinner fades
    EXPECT_FALSE(ui.snapshot("earn_balance_empty").empty());
}

} // namespace
} // namespace vk::test
