// The payment records: paging against the service double, the rows, and the
// way from the recharge screen's bar item.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RechargeTestSupport.h"
#include "pay/PayRecordCell.h"
#include "pay/PayRecordViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/RichTextLabel.h"
#include "widgets/QVRefreshTableView.h"

namespace vk::test {
namespace {

// Tests the payment records screen against the service double, reached by tapping the recharge
// screen's right bar item. Each load sends PayList with PayType -1 and a CurrentPage. record and
// page build replies in the service's shape, where total counts pages and rows holds one page's
// records. The tests walk through paging with a failed reply in between and a pull down that
// starts again at page 1. They also cover an unreadable page that changes nothing, and the text
// and layout of the rows.
nlohmann::json record(int n, double price = 30) {
    // CreateTime ends in n % 10, so its last part stays one digit for any n.
    return {{"OrderNo", "LS" + std::to_string(n)}, {"AppName", std::to_string(n) + "号充值"},
            {"CreateTime", "2026-04-01 12:00:0" + std::to_string(n % 10)}, {"Name", "话费"},
            {"Describe", "充值"}, {"Price", price}, {"State", 1}, {"PayType", "支付宝"}};
}

// A page of `size` records numbered from `first`.
nlohmann::json page(int number, int total, int first, int size) {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < size; ++i) rows.push_back(record(first + i));
    // total counts pages: after page 3 of a total of 3, the footer shows no more data.
    return {{"result", 1}, {"tip", ""}, {"total", total}, {"page", number}, {"records", total * 10}, {"rows", rows}};
}

class PaymentRecordsTest : public RechargeTest {
protected:
    // Pushes the records screen as the recharge screen's bar item does.
    std::shared_ptr<PayRecordViewController> openRecords() {
        open();
        // The first right item must exist; the tap goes to its view in the navigation bar, which
        // must be the only one.
        auto item = screen->navigationItem().rightBarButtonItems().at(0);
        auto views = navigation->navigationBar().rightItemViews();
        EXPECT_EQ(views.size(), 1u);
        if (!views.empty()) { EXPECT_TRUE(ui.tap(views[0].get())); }
        // Half a second lets the push finish before the top controller is read.
        ui.advance(0.5);
        auto* top = navigation->viewControllers().back().get();
        // shared_from_this turns the raw top controller back into a shared_ptr, so it can be
        // downcast.
        auto records = std::dynamic_pointer_cast<PayRecordViewController>(top->shared_from_this());
        EXPECT_NE(records, nullptr) << "the bar item pushes the records";
        if (records) settleRecords(records, 1);
        return records;
    }
    void settleRecords(const std::shared_ptr<PayRecordViewController>& records, size_t asked) {
        waitForRequests("PayList", asked);
        // A load shows a spinner HUD; the load counts as finished only once no HUD is on top or
        // the top one is hidden.
        EXPECT_TRUE(runUntil([&] { return !Hud::topHud(*records->view()) || Hud::topHud(*records->view())->isHidden(); }))
            << "the spinner stayed";
        settle();
        ui.advance(0.5);
    }
    std::vector<std::string> pagesAsked() {
        std::vector<std::string> pages;
        for (const auto& request : service.requestsFor("PayList")) {
            EXPECT_EQ(request.value("PayType"), "-1");
            pages.push_back(request.value("CurrentPage"));
        }
        return pages;
    }
};

TEST_F(PaymentRecordsTest, PagesArriveInTurnUntilTheLastAndAFailureKeepsThePlace) {
    service.replyOnce("PayList", ScriptedReply::json(page(1, 3, 1, 10)));
    service.replyOnce("PayList", ScriptedReply::json({{"result", 0}, {"tip", "网络繁忙"}}));
    service.replyOnce("PayList", ScriptedReply::json(page(2, 3, 11, 10)));
    service.replyOnce("PayList", ScriptedReply::json(page(3, 3, 21, 4)));
    auto records = openRecords();
    ASSERT_TRUE(records);
    EXPECT_EQ(records->title(), "充值记录");
    QVRefreshTableView& table = records->mainTableView();
    // The table fills the 320 by 568 screen, less 64 points at the top.
    EXPECT_EQ(table.frame(), (Rect{0, 0, 320, 568 - 64}));

    struct Step {
        const char* name;
        std::string askedPage;
        size_t rows;
        std::int64_t nextPage;
        bool noMore;
        std::string message;
    };
    // nextPage is the page the next pull up asks for. It moves only after a successful page, so
    // the failed request for page 2 is asked again.
    const Step steps[] = {
        {"first page", "1", 10, 2, false, ""},
        {"failure keeps rows and page", "2", 10, 2, false, "网络繁忙"},
        {"next page appended", "2", 20, 3, false, ""},
        {"last page", "3", 24, 4, true, ""},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(s.name);
        if (i > 0) {
            table.footerBeginRefreshing();
            settleRecords(records, i + 1);
        }
        EXPECT_EQ(pagesAsked().back(), s.askedPage);
        EXPECT_EQ(records->dataSource().size(), s.rows);
        EXPECT_EQ(table.numberOfRows(0), static_cast<int>(s.rows));
        EXPECT_EQ(records->currentPage(), s.nextPage);
        EXPECT_EQ(table.refreshFooter()->state() == RefreshControl::State::NoMoreData, s.noMore);
        EXPECT_FALSE(table.refreshHeader()->isRefreshing());
        if (!s.message.empty()) { EXPECT_EQ(message(), s.message); }
    }
    EXPECT_EQ(records->dataSource().back().OrderNo, "LS24");

    // A pull up at the end asks nothing; a pull down starts again at page 1.
    table.footerBeginRefreshing();
    // With no more data the footer pull sends nothing, so the count stays at 4.
    settle();
    EXPECT_EQ(service.requestsFor("PayList").size(), 4u);
    service.reply("PayList", page(1, 2, 100, 3));
    table.headerBeginRefreshing();
    settleRecords(records, 5);
    EXPECT_EQ(pagesAsked().back(), "1");
    EXPECT_EQ(records->dataSource().size(), 3u) << "page 1 replaces the rows";
    EXPECT_EQ(records->dataSource().front().OrderNo, "LS100");
    // Page 1 of the new reply sets currentPage to 2, and with a total of 2 the footer leaves its
    // no-more state.
    EXPECT_EQ(records->currentPage(), 2);
    EXPECT_NE(table.refreshFooter()->state(), RefreshControl::State::NoMoreData);
}

TEST_F(PaymentRecordsTest, OnePageOfOneIsTheLastAndAnUnreadablePageChangesNothing) {
    service.replyOnce("PayList", ScriptedReply::json(page(1, 1, 1, 2)));
    auto records = openRecords();
    ASSERT_TRUE(records);
    EXPECT_EQ(records->dataSource().size(), 2u);
    EXPECT_EQ(records->mainTableView().refreshFooter()->state(), RefreshControl::State::NoMoreData);

    // A reply whose page does not map (a record without OrderNo).
    nlohmann::json broken = page(1, 1, 50, 2);
    // One row without OrderNo makes the whole page fail to map, so no row of it is added.
    broken["rows"][1].erase("OrderNo");
    service.reply("PayList", broken);
    records->mainTableView().headerBeginRefreshing();
    settleRecords(records, 2);
    EXPECT_EQ(records->dataSource().size(), 2u);
    EXPECT_EQ(records->dataSource().front().OrderNo, "LS1");
    EXPECT_EQ(records->currentPage(), 1) << "the pull set it back; the unreadable page did not move it";
    EXPECT_FALSE(records->mainTableView().refreshHeader()->isRefreshing());
}

TEST_F(PaymentRecordsTest, RowsShowNameTimeWayAndAmount) {
    nlohmann::json reply = page(1, 2, 1, 0);
    // Prices show two decimals: 50 gives 50.00, 0.1 gives 0.10 and 99.999 rounds to 100.00.
    reply["rows"] = {record(1, 50), record(2, 0.1), record(3, 99.999)};
    // AppName may carry font markup; the title shows the text with its tags removed.
    reply["rows"][1]["AppName"] = "<font color='#ff0000'>限时</font>10元";
    // Without PayType the way label shows only its prefix.
    reply["rows"][2].erase("PayType");
    service.replyOnce("PayList", ScriptedReply::json(reply));
    auto records = openRecords();
    ASSERT_TRUE(records);
    struct Row {
        std::string title, time, way, money;
    };
    const Row rows[] = {
        {"1号充值", "2026-04-01 12:00:01", "支付方式: 支付宝", "金额: 50.00"},
        {"限时10元", "2026-04-01 12:00:02", "支付方式: 支付宝", "金额: 0.10"},
        {"3号充值", "2026-04-01 12:00:03", "支付方式: ", "金额: 100.00"},
    };
    records->mainTableView().layoutIfNeeded();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto cell = std::dynamic_pointer_cast<PayRecordCell>(
            records->mainTableView().cellForRow(IndexPath::forRow(i, 0)));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->titleLbl().text(), rows[i].title);
        EXPECT_EQ(cell->timeLbl().text(), rows[i].time);
        EXPECT_EQ(cell->payWayLbl().text(), rows[i].way);
        EXPECT_EQ(cell->moneyLbl().text(), rows[i].money);
        EXPECT_EQ(cell->frame().height, 80);
        // The amount label sits at the right edge, x = 320 - 160 = 160 and 150 wide, 40 down in an
        // 80-high cell.
        EXPECT_EQ(cell->moneyLbl().frame(), (Rect{320 - 160, 40, 150, 30}));
    }
    EXPECT_NE(ui.find("金额: 50.00"), nullptr);
    ASSERT_FALSE(shot("payment_records").empty());
}

} // namespace
} // namespace vk::test
