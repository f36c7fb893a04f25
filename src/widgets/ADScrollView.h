#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/core/TimerHandle.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/View.h"
#include "widgets/ADViewModel.h"

namespace vk {

class Timer;

// A horizontally paging banner of picture ads that seems endless: the items
// stand twenty times side by side (one section per page, every section
// pointing into the same list), the banner starts in the middle, and it
// moves back toward the middle without animation whenever it nears either
// end, always by a whole number of rounds so that the item shown stays the
// same. With a positive duration it pages forward on a timer that fires in
// every run-loop mode; a drag pauses the timer until one full interval after
// the finger lifts, and keeps enclosing tables still meanwhile. A tap
// reports the index, in the owner's list, of the item shown.
//
// The timer stops when the banner goes away.
// A banner of width 0 or without items shows nothing and never moves.
// Main thread only. Make it with ADScrollView::make.
class ADScrollView : public View, public CollectionViewDataSource, public CollectionViewDelegate {
public:
    using TapAction = std::function<void(std::int64_t index)>;

    // How many times the list is repeated side by side.
    static constexpr int kRepeats = 20;
    // Reuse identifier of the pages and tag of the picture view in a page.
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr int kImageTag = 1000;
    // Tags of the title band in a page and of its caption.
    static constexpr int kTitleBandTag = 2000;
    static constexpr int kTitleLabelTag = 2001;

    // A duration of 0 or less gives no timer.
    static std::shared_ptr<ADScrollView> make(const Rect& frame, double animationDuration,
                                              std::vector<ADViewModel> adList = {});

    ADScrollView(const Rect& frame, double animationDuration);
    ~ADScrollView() override;

    // Replaces the items and stands on the first of them.
    void reloadCollectionViewWithNewList(std::vector<ADViewModel> list);
    const std::vector<ADViewModel>& dataSource() const { return dataSource_; }

    void setTapActionBlock(TapAction action) { tapAction_ = std::move(action); }
    // Index in dataSource() of the item shown (0 without items).
    std::int64_t currentPageIndex() const { return currentPageIndex_; }

    const std::shared_ptr<CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<Timer>& animationTimer() const { return animationTimer_.get(); }
    double animationDuration() const { return animationDuration_; }

    // With the title on, every page carries a dark band along its bottom
    // with the item's title in white. Off unless set.
    bool isShowTitle() const { return isShowTitle_; }
    void setIsShowTitle(bool show);
    // The page-dot style, kept for the dot view.
    std::int64_t dotViewStyle() const { return dotViewStyle_; }
    void setDotViewStyle(std::int64_t style) { dotViewStyle_ = style; }
    // The page-dot view, when there is one; a new list removes it. The title
    // caption leaves room for it.
    const std::shared_ptr<View>& dotView() const { return dotView_; }

    // One tick of the paging timer: the next page, animated.
    void animationTimerDidFired();
    // Moves the offset back toward the middle when it nears either end.
    void changeOffset();
    // The timer waits until startTimer; startTimer fires it at the next pass
    // of the run loop; stopTimer ends it for good.
    void pauseTimer();
    void startTimer();
    void stopTimer();
    // Pages again one interval from now, pausing while the app is not
    // active and firing at once when it becomes active again.
    void addNotification();
    // Pauses the timer and stops following the app's activity.
    void removeNotification();

    void setFrame(const Rect& frame) override;
    void layoutSubviews() override;

    // CollectionViewDataSource
    int numberOfSections(CollectionView& collectionView) override;
    int numberOfItems(CollectionView& collectionView, int section) override;
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& collectionView,
                                                    const IndexPath& indexPath) override;
    // CollectionViewDelegate
    Size sizeForItem(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                     const IndexPath& indexPath) override;
    EdgeInsets insetForSection(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                               int section) override;
    double minimumLineSpacing(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                              int section) override;
    double minimumInteritemSpacing(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                                   int section) override;
    void didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) override;
    // ScrollViewDelegate
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

private:
    void attach(std::vector<ADViewModel> list);
    double pageWidth() const;
    // Stands on page 10c + index without animation.
    void park(std::int64_t index);
    void updateIndexFromOffset();
    // Scrolling of every table between this banner and its screen's root view.
    void setUITableViewScrollEnabled(bool enabled);

    std::vector<ADViewModel> dataSource_;
    std::shared_ptr<CollectionView> collectionView_;
    TimerHandle animationTimer_;
    double animationDuration_ = 0;
    std::int64_t currentPageIndex_ = 0;
    TapAction tapAction_;
    bool isShowTitle_ = false;
    std::int64_t dotViewStyle_ = 0;
    std::shared_ptr<View> dotView_;
    NotificationCenter::Token resignActiveToken_;
    NotificationCenter::Token becomeActiveToken_;
};

} // namespace vk
