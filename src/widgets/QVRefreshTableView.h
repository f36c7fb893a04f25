#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableView.h"

namespace vk {

class RefreshFooter;
class RefreshHeader;

// A table under the paged lists: pull down to refresh, pull up to load the
// next page. The header and the footer are the platform's refresh controls
// attached to the table; the table keeps nothing else. Main thread.
//
//   control  state              text
//   header   idle               下拉可以刷新
//   header   pulled far enough  松开立即刷新
//   header   refreshing         正在刷新数据中...
//   header   last update        最后更新：<time> / 最后更新：无记录
//   footer   idle               上拉可以加载更多
//   footer   pulled far enough  松开立即加载更多
//   footer   loading            正在加载更多的数据...
//   footer   no more data       已经全部加载完毕
//
// The header keeps the time of the last refresh in the user defaults, so the
// last-update line survives restarts.
class QVRefreshTableView : public TableView {
public:
    using Block = std::function<void()>;

    static constexpr const char* kHeaderIdleText = "下拉可以刷新";
    static constexpr const char* kHeaderPullingText = "松开立即刷新";
    static constexpr const char* kHeaderRefreshingText = "正在刷新数据中...";
    static constexpr const char* kFooterIdleText = "上拉可以加载更多";
    static constexpr const char* kFooterPullingText = "松开立即加载更多";
    static constexpr const char* kFooterLoadingText = "正在加载更多的数据...";
    static constexpr const char* kFooterNoMoreDataText = "已经全部加载完毕";
    // The user-defaults key of the last refresh time.
    static constexpr const char* kLastUpdatedTimeKey = "QVRefreshHeaderLastUpdatedTime";

    using TableView::TableView;

    // Attaches a new pull-down header (arrow, state text, last-update line)
    // that runs `block` when the list is pulled down past it and let go. A
    // header attached before is taken away.
    void initDownPullRefreshWithBlock(Block block);
    // Attaches a new pull-up footer below the last row, shown only when the
    // list is pulled up past its end; it runs `block` when let go there. A
    // footer attached before is taken away.
    void initUpPullRefreshWithBlock(Block block);
    // The same with a target (held weakly) and one of its member functions.
    template <class T>
    void initDownPullRefreshWithTarget(std::weak_ptr<T> target, void (T::*action)()) {
        initDownPullRefreshWithBlock(targetBlock(std::move(target), action));
    }
    template <class T>
    void initUpPullRefreshWithTarget(std::weak_ptr<T> target, void (T::*action)()) {
        initUpPullRefreshWithBlock(targetBlock(std::move(target), action));
    }

    // Takes the footer out of its no-more-data state, then ends the
    // header's refreshing.
    void headerEndRefreshing();
    // Ends the footer's loading (a footer with no more data stays so).
    void footerEndRefreshing();
    // Ends the footer's loading in the no-more-data state: pulling up no
    // longer runs the block.
    void noticeNoMoreData();
    // Back from the no-more-data state to idle.
    void resetNoMoreData();
    // Puts the header or footer into its refreshing state, which runs its block.
    void headerBeginRefreshing();
    void footerBeginRefreshing();
    // headerEndRefreshing / footerEndRefreshing, then hides that control.
    void hiddenTableViewHeader();
    void hiddenTableViewFooter();
    void showTableViewFooter();

    // The attached controls (nullptr before the initialisers).
    std::shared_ptr<RefreshHeader> refreshHeader() const;
    std::shared_ptr<RefreshFooter> refreshFooter() const;

    // The header's last-update line for a refresh at `time` (nullopt: never)
    // seen at `now`: "今天 HH:mm" on the same calendar day, "MM-dd HH:mm"
    // in the same year, else "yyyy-MM-dd HH:mm"; in the device's time zone.
    static std::string lastUpdatedText(std::optional<double> time, double now);

    // A block that runs the target's member function while the target lives.
    template <class T>
    static Block targetBlock(std::weak_ptr<T> target, void (T::*action)()) {
        // Weak: the target usually owns the table, which holds this block.
        return [target = std::move(target), action] {
            if (auto strong = target.lock()) ((*strong).*action)();
        };
    }
};

} // namespace vk
