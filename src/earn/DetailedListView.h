#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "earn/PagedRows.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

namespace vk {

class HttpTask;
class QVRefreshTableView;

// One page of the balance or task screen: a list of lines (a name, an
// amount in yuan, a time) that pages through one service command by itself.
// Made, it asks for page 1 at once; a pull-down asks for page 1 again, a
// pull-up for the page after the last one shown. Each request shows a
// spinner in this view until no request is left; every reply ends the
// pull-down and pull-up (which takes the footer out of its no-more-data
// state), a readable one goes into the rows by its own page number (see
// PagedRows) and puts the footer into "已经全部加载完毕" when it was the
// last page; a failure keeps the rows and shows its message. Main thread;
// pending requests end with the view, their replies unread.
class DetailedListView : public View, public TableViewDataSource, public TableViewDelegate {
public:
    struct Line {
        std::string name;
        double amount = 0;
        std::string time;
        bool operator==(const Line&) const = default;
    };
    // A readable reply: its page, the number of pages and its lines.
    struct Page {
        std::int64_t page = 0;
        std::int64_t total = 0;
        std::vector<Line> lines;
    };
    // What a request hands back: a page, or nothing when the reply made no
    // model.
    using PageHandler = std::function<void(std::optional<Page>)>;
    using FailureHandler = std::function<void(const std::string& message, std::int32_t code)>;

    ~DetailedListView() override;

    // Pull-down: page 1 again. Pull-up: the next page.
    void refresh();
    void loadMore();
    // Sends one request for `page`.
    void requestPage(std::int64_t page);

    // The page a pull-up asks for (1 before anything was shown).
    std::int64_t currentPage() const { return rows_.nextPage(); }
    const std::vector<Line>& lines() const { return rows_.rows(); }
    bool noMoreData() const { return rows_.noMoreData(); }
    QVRefreshTableView& tableView() const { return *tableView_; }

    int numberOfRows(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;

protected:
    explicit DetailedListView(const Rect& frame);

    // Adds the list and asks for page 1 (once the view is held by a
    // shared_ptr: the factories of the subclasses call it).
    void start();
    // Sends the command for one page and returns its request, which the
    // list keeps; exactly one of the handlers runs, on the main thread,
    // unless the request is lost or cancelled.
    virtual std::shared_ptr<HttpTask> send(std::int64_t page, PageHandler success, FailureHandler failure) = 0;

private:
    void replied();
    void took(std::int64_t askedPage, const std::optional<Page>& page);
    void failed(const std::string& message, std::int32_t code);

    std::shared_ptr<QVRefreshTableView> tableView_;
    PagedRows<Line> rows_;
    int pending_ = 0;
};

} // namespace vk
