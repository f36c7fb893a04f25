#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace vk {

class ActivityIndicator;
class Label;

// What pull-to-refresh controls share: the state, a text per state, the
// block that runs when refreshing begins, and the arrow and spinner beside
// the text. Add a control to a scroll view (addSubview) to attach it; make
// it with View::make. A hidden control does not react to pulls.
//
// States: Idle (at rest or pulled less than the control's height), Pulling
// (pulled far enough: letting go starts refreshing), Refreshing (the block
// ran; the control stays in view until endRefreshing), NoMoreData (footers
// only: pulling does nothing until resetNoMoreData).
class RefreshControl : public View, public ScrollView::Observer {
public:
    enum class State { Idle, Pulling, Refreshing, NoMoreData };

    ~RefreshControl() override;

    State state() const { return state_; }
    bool isRefreshing() const { return state_ == State::Refreshing; }
    // The text shown in a state (empty until set).
    void setTitle(const std::string& title, State state);
    std::string title(State state) const;
    // Runs each time refreshing begins (by a pull or beginRefreshing). Hold
    // the screen weakly in it.
    void setRefreshingBlock(std::function<void()> block) { block_ = std::move(block); }

    // Starts refreshing from code: the control comes into view and the block runs.
    virtual void beginRefreshing() = 0;
    // Back to Idle; the content gives the control's room back.
    virtual void endRefreshing() = 0;

    const std::shared_ptr<Label>& stateLabel() const { return stateLabel_; }
    // The scroll view this control is attached to.
    ScrollView* scrollView() const;

    void didMoveToSuperview() override;
    void layoutSubviews() override;

protected:
    explicit RefreshControl(double height);

    void setState(State state);
    void runRefreshingBlock();
    // Subclasses place themselves in the scroll view's content.
    virtual void place() = 0;
    // Lays out the text block (state label and anything under it) centred,
    // the arrow and spinner to its left.
    virtual void layoutContent();
    void scrollViewGeometryDidChange(ScrollView& scrollView) override;

    double height_;
    // The inset this control added to the scroll view while refreshing.
    double addedInset_ = 0;
    // Which way the arrow points while idle (down for headers, up for footers).
    bool arrowPointsDownWhenIdle_ = true;

private:
    void updateLook();

    State state_ = State::Idle;
    std::string titles_[4];
    std::function<void()> block_;
    std::shared_ptr<Label> stateLabel_;
    std::shared_ptr<View> arrow_;
    std::shared_ptr<ActivityIndicator> spinner_;
    std::weak_ptr<View> observed_;
};

} // namespace vk
