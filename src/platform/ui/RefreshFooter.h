#pragma once

#include <functional>

#include "platform/ui/RefreshControl.h"

namespace vk {

// Pull up to load more: sits below the last row (or at the bottom of the
// view while the content is shorter than it) and shows only when the list is
// pulled up past its end. Pulled up by its height it turns Pulling; let go,
// it turns Refreshing, stays in view (the bottom inset grows) and runs the
// block. noticeNoMoreData ends loading in the NoMoreData state, where pulls
// do nothing and endRefreshing leaves it; resetNoMoreData makes it Idle.
class RefreshFooter : public RefreshControl {
public:
    static constexpr double defaultHeight = 44;

    RefreshFooter();
    explicit RefreshFooter(std::function<void()> block);

    void beginRefreshing() override;
    // Ends loading; in the NoMoreData state it does nothing.
    void endRefreshing() override;
    void noticeNoMoreData();
    void resetNoMoreData();

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView) override;

protected:
    void place() override;

private:
    void startRefreshing(bool byPull);
    void giveRoomBack();
    // How far the content is pulled up past its end.
    double overshoot(const ScrollView& sv) const;
};

} // namespace vk
