#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Scrollable.h"
#include "platform/ui/View.h"

namespace vk {

class ScrollView;

// What a screen hears from a scroll view. Every method has a no-op default.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // The content offset changed (by a drag, a settle, code or the wheel).
    virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { (void)scrollView; }
    // The finger lifted; willDecelerate tells whether the content moves on by itself.
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
        (void)scrollView;
        (void)willDecelerate;
    }
    // The content came to rest after a drag that decelerated.
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) { (void)scrollView; }
    // An animated setContentOffset reached its target.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) { (void)scrollView; }
};

// A view whose content is larger than itself and moves under the finger.
// The content offset is the bounds origin: content at (x, y) shows at
// (x - offset.x, y - offset.y). Make scroll views with View::make (their
// animations hold them weakly).
//
// Touches (see Scrollable): a touch on the scroll view itself, or on content
// that passes touches up the responder chain (cells, labels, plain views),
// reaches touchesBegan/Moved/Ended/Cancelled: such a touch serves drags and
// taps (a table selects its rows on taps). A touch that began on a view that
// keeps it (a button) is offered through shouldClaimDrag on each move. Either
// way, once the finger moved more than dragThreshold points along an axis the
// view can scroll, the scroll view drags the content and claims the touch;
// the rest of the touch then comes to it directly. A touch seen on both roads
// counts once. While the finger drags, the main run loop runs in Tracking
// mode, so default-mode timers wait.
class ScrollView : public View, public Scrollable {
public:
    static constexpr double dragThreshold = 10;
    // Seconds of an animated setContentOffset and of a paging settle.
    static constexpr double scrollAnimationDuration = 0.3;

    // Controls that live inside a scroll view (refresh controls) listen
    // through this; screens use the delegate.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
        // The finger lifted after a drag, before the content settles: insets
        // changed here are the ones the content settles into.
        virtual void scrollViewDidEndDragging(ScrollView& scrollView) { (void)scrollView; }
        // Content size, inset or the view's size changed.
        virtual void scrollViewGeometryDidChange(ScrollView& scrollView) { (void)scrollView; }
    };

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin(); }
    // Animated: moves over scrollAnimationDuration, then tells the delegate
    // scrollViewDidEndScrollingAnimation. The offset reads as the target at once.
    void setContentOffset(Point offset, bool animated = false);
    // The offset as shown now (mid-animation or the model value).
    Point presentationContentOffset() const { return presentationBoundsOrigin(); }
    // Moves the content over `duration` without telling the delegate that an
    // animation ended (controls inside the scroll view use it).
    void moveContentOffset(Point offset, double duration);
    // Space around the content in which it may rest (under bars, refresh headers).
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(EdgeInsets inset);
    // The range the offset rests in: from -inset to content + inset - size.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Whether the content can move along each axis at all.
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool p) { paging_ = p; }
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    // Drags vertically even when the content fits (tables do).
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e) { scrollEnabled_ = e; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void addObserver(std::weak_ptr<Observer> observer);
    void removeObserver(const Observer* observer);

    // A finger is down on the content.
    bool isTracking() const { return track_.active; }
    // The finger moves the content.
    bool isDragging() const { return track_.dragging; }
    // The content moves on by itself after a drag.
    bool isDecelerating() const { return animation_ == AnimationKind::Deceleration && offsetAnimating(); }

    // The mouse wheel: moves the content by dy points (horizontally when it
    // only scrolls that way) within its range. Returns whether it moved.
    bool scrollBy(double dy) override;
    // Moves the least needed to show the rect (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    // A move of a touch that began on a descendant that keeps its touches.
    bool shouldClaimDrag(const Touch& touch) override;

    void layoutSubviews() override;
    // Points are in content coordinates: inside means within the bounds at
    // the current offset.
    bool pointInside(Point point) const override;

protected:
    void boundsSizeDidChange() override;

    // Hooks for tables and collections. Points are in content coordinates.
    // A touch went down on the content.
    virtual void contentTouchBegan(Point point) { (void)point; }
    // The touch will not be a tap (it became a drag, a swipe, or was cancelled).
    virtual void contentTouchAbandoned() {}
    // The finger lifted without dragging; the touch reached this view.
    virtual void contentTapped(Point point) { (void)point; }
    // Asked on each move until the content drags: a subclass may take the
    // touch for a gesture of its own (a swipe on a row). Return true to take
    // it; the following moves and the end then go to the swipe hooks.
    virtual bool beginsSwipe(Point translation) { (void)translation; return false; }
    virtual void swipeMoved(Point translation) { (void)translation; }
    virtual void swipeEnded(Point translation, bool cancelled) { (void)translation; (void)cancelled; }
    // Whether this touch (by the view it began in) is none of the scroll
    // view's business (an index bar that handles its own touches).
    virtual bool ignoresTouch(const Touch& touch) { (void)touch; return false; }

    // Called whenever the offset's model value changed.
    virtual void contentOffsetDidChange() {}
    // The offset moves on the clock (a settle or an animated scroll).
    bool offsetAnimating() const;

private:
    enum class AnimationKind { None, Scrolling, Deceleration, Silent };
    struct Sample {
        double time;
        Point location;
    };
    struct Track {
        bool active = false;
        bool dragging = false;
        bool swiping = false;
        bool reachedView = false;   // the touch came through the touch methods
        bool stoppedMotion = false; // the touch stopped a moving content: no tap
        bool wandered = false;      // moved past the threshold: no tap
        Point start;                // window coordinates
        Point anchor;               // where the drag took over
        Point anchorOffset;
        Point lastLocation;
        double lastTimestamp = 0;
        Touch::Phase lastPhase = Touch::Phase::Began;
        Point startOffset;
        std::weak_ptr<View> beganIn;
        std::vector<Sample> samples;
    };

    void handle(const Touch& touch);
    void began(const Touch& touch, bool reachedView);
    void moved(const Touch& touch);
    void ended(const Touch& touch, bool cancelled);
    bool isRepeat(const Touch& touch) const;
    void beginDrag(const Touch& touch);
    void endTracking();
    Point rubberBand(Point offset) const;
    Point clampOffset(Point offset) const;
    Point velocity() const;
    Point settleTarget(Point velocity) const;
    void applyOffset(Point offset);
    void startOffsetAnimation(Point target, double duration, Curve curve, AnimationKind kind);
    void stopOffsetAnimation();
    void offsetAnimationFinished(unsigned generation);
    void notifyDidScroll();
    void notifyGeometry();
    template <class F>
    void forEachObserver(F f);
    void showIndicators();
    void hideIndicators(double delay);
    void layoutIndicators();

    Size contentSize_;
    EdgeInsets inset_;
    bool paging_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollEnabled_ = true;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::vector<std::weak_ptr<Observer>> observers_;
    Track track_;
    // Claimed through shouldClaimDrag: the window's hand-over touchesBegan
    // continues the touch rather than starting one.
    bool handoffPending_ = false;
    AnimationKind animation_ = AnimationKind::None;
    double animationEndsAt_ = 0;
    unsigned animationGeneration_ = 0;
    std::shared_ptr<View> horizontalIndicator_;
    std::shared_ptr<View> verticalIndicator_;
};

} // namespace vk
