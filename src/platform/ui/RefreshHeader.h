#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/RefreshControl.h"

namespace vk {

// Pull down to refresh: sits above the content. Pulled down by its height
// it turns Pulling; let go, it turns Refreshing, stays in view (the scroll
// view's top inset grows by its height) and runs the block. endRefreshing
// gives the room back, records the time of the refresh and goes Idle.
//
// Under the state text a second line can show when the list was last
// refreshed: the text comes from a provider given the time (nullopt before
// the first refresh); without a provider the line is not shown.
class RefreshHeader : public RefreshControl {
public:
    static constexpr double defaultHeight = 54;

    RefreshHeader();
    explicit RefreshHeader(std::function<void()> block);

    void beginRefreshing() override;
    void endRefreshing() override;

    std::optional<double> lastUpdatedTime() const { return lastUpdated_; }
    // Restores a time kept elsewhere (the provider is asked again).
    void setLastUpdatedTime(std::optional<double> time);
    void setLastUpdatedTextProvider(std::function<std::string(std::optional<double>)> provider);
    // Told the new time each time a refresh ends (to keep it across runs).
    void setLastUpdatedTimeChanged(std::function<void(double)> changed) { timeChanged_ = std::move(changed); }
    const std::shared_ptr<Label>& lastUpdatedLabel() const { return timeLabel_; }

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView) override;

protected:
    void place() override;
    void layoutContent() override;

private:
    void startRefreshing(bool byPull);
    void updateTimeText();
    double pulledDistance(const ScrollView& sv) const;

    std::optional<double> lastUpdated_;
    std::function<std::string(std::optional<double>)> provider_;
    std::function<void(double)> timeChanged_;
    std::shared_ptr<Label> timeLabel_;
};

} // namespace vk
