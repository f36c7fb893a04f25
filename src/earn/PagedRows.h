#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vk {

// The rows of a paged list as the service hands them out, page by page.
//
// Where a reply's rows go is decided by the page the reply says it is, not
// by what was asked or in which order replies come back: page 1 replaces
// every row; page p takes the place of page p and everything after it, right
// behind page p - 1; a page beyond the next one (a gap) is left out. So a
// pull-down and a pull-up whose replies overlap, arrive twice or arrive out
// of order never mix, lose or repeat rows: the list always equals the
// service's pages 1 to `loadedPages()` in order.
template <class Row>
class PagedRows {
public:
    enum class Taken { Replaced, Appended, LeftOut };

    const std::vector<Row>& rows() const { return rows_; }
    std::int64_t loadedPages() const { return static_cast<std::int64_t>(pageEnds_.size()); }
    // The page a pull-up asks for.
    std::int64_t nextPage() const { return loadedPages() + 1; }
    // Whether the last page taken was the service's last.
    bool noMoreData() const { return noMoreData_; }

    // One readable reply: its page (when below 1, the page that was asked
    // for stands in), the number of pages and its rows.
    Taken take(std::int64_t askedPage, std::int64_t replyPage, std::int64_t total, std::vector<Row> rows) {
        const std::int64_t page = replyPage >= 1 ? replyPage : askedPage;
        if (page < 1 || page > nextPage()) return Taken::LeftOut;
        const auto kept = static_cast<size_t>(page - 1);
        const bool replaced = kept == 0;
        const size_t keep = replaced ? 0 : pageEnds_[kept - 1];
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(keep), rows_.end());
        pageEnds_.resize(kept);
        rows_.reserve(rows_.size() + rows.size());
        for (auto& row : rows) rows_.push_back(std::move(row));
        pageEnds_.push_back(rows_.size());
        noMoreData_ = page >= total;
        return replaced ? Taken::Replaced : Taken::Appended;
    }

private:
    std::vector<Row> rows_;
    std::vector<size_t> pageEnds_;  // per loaded page, the row count up to its end
    bool noMoreData_ = false;
};

} // namespace vk
