/*
 * Shows a list of ads as a horizontally paging banner that seems endless. The collection view
 * holds kRepeats copies of the list, one section per page, and each page shows the ad at its
 * section modulo the list's length. The offset starts parked in the middle copy, and changeOffset
 * jumps by whole rounds near either end without animation, so the same ad stays on screen. A
 * repeating timer made in attach slides one page forward; it is paused and restarted around drags
 * and app activity, and currentPageIndex_, derived from the offset, is what taps report.
 */
#include "widgets/ADScrollView.h"

#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "widgets/ADImageView.h"
#include "widgets/ImageHelpers.h"
#include "widgets/Theme.h"

namespace vk {

namespace {
// The title band: 30 points on a 480-point-high screen, in proportion on others.
double titleBandHeight() { return 30 * Screen::main().bounds().height / 480; }
} // namespace

std::shared_ptr<ADScrollView> ADScrollView::make(const Rect& frame, double animationDuration,
                                                 std::vector<ADViewModel> adList) {
    auto banner = View::make<ADScrollView>(frame, animationDuration);
    // attach needs shared_from_this, which a constructor cannot supply, so it runs here after the
    // object exists.
    banner->attach(std::move(adList));
    return banner;
}

ADScrollView::ADScrollView(const Rect& frame, double animationDuration) : View(frame) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::Horizontal);
    // Zero spacing, with items the banner's size, makes each page exactly pageWidth wide, which
    // every offset sum here relies on.
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    collectionView_ = View::make<CollectionView>(bounds(), layout);
    collectionView_->setPagingEnabled(true);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setBackgroundColor(Color::clear());
    collectionView_->registerCell(kCellIdentifier, [] { return View::make<CollectionViewCell>(kCellIdentifier); });
    // A non-positive argument keeps the member's default; attach starts a timer only when
    // animationDuration_ is positive.
    if (animationDuration > 0) animationDuration_ = animationDuration;
}

ADScrollView::~ADScrollView() = default;

void ADScrollView::attach(std::vector<ADViewModel> list) {
    auto self = std::static_pointer_cast<ADScrollView>(shared_from_this());
    collectionView_->setDataSource(std::weak_ptr<CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::weak_ptr<CollectionViewDelegate>(self));
    addSubview(collectionView_);
    reloadCollectionViewWithNewList(std::move(list));

    if (animationDuration_ > 0) {
        // The callback captures this, so it goes through the banner's scope guard.
        animationTimer_ = Timer::scheduled(animationDuration_, true,
                                           scope().guard([this](Timer&) { animationTimerDidFired(); }),
                                           Timer::Modes::Common);
    }
}

double ADScrollView::pageWidth() const { return frame().width; }

void ADScrollView::reloadCollectionViewWithNewList(std::vector<ADViewModel> list) {
    if (dotView_) dotView_->removeFromSuperview();
    dotView_.reset();
    dataSource_ = std::move(list);
    collectionView_->reloadData();
    // Only a list of two or more with a known width scrolls and wraps. One ad or none sits at
    // offset 0 with scrolling off.
    const bool endless = dataSource_.size() > 1 && pageWidth() > 0;
    if (endless) {
        park(0);
    } else {
        collectionView_->setContentOffset({0, 0}, false);
    }
    collectionView_->setScrollEnabled(endless);
    updateIndexFromOffset();
}

void ADScrollView::park(std::int64_t index) {
    const double width = pageWidth();
    // Before layout there is no width, and the offset is left as it is.
    if (width <= 0) return;
    const auto count = static_cast<double>(dataSource_.size());
    // The offset is half of the count × kRepeats pages plus index, which lands in the middle copy.
    // For example, 3 ads and index 1 give 1.5·kRepeats + 1 pages.
    collectionView_->setContentOffset({width * (count * kRepeats * 0.5 + static_cast<double>(index)), 0}, false);
}

void ADScrollView::updateIndexFromOffset() {
    // Uses the collection view's width, which layoutSubviews and setFrame keep equal to the
    // banner's.
    const double width = collectionView_->bounds().width;
    const auto count = static_cast<std::int64_t>(dataSource_.size());
    if (count == 0 || width <= 0) {
        currentPageIndex_ = 0;
        return;
    }
    const auto page = static_cast<std::int64_t>(std::llround(collectionView_->contentOffset().x / width));
    // The nearest page is folded into 0..count-1, even when negative. With 3 ads, page 7 gives 1
    // and page -1 gives 2.
    currentPageIndex_ = ((page % count) + count) % count;
}

void ADScrollView::animationTimerDidFired() {
    const double width = pageWidth();
    if (dataSource_.size() <= 1 || width <= 0) return;
    // Back toward the middle first, so that the slide itself is never cut short.
    changeOffset();
    Point offset = collectionView_->contentOffset();
    // The small epsilon keeps an offset a hair below a page edge from flooring to the previous
    // page.
    const double page = std::floor(offset.x / width + 1e-9);
    // This is an animated slide to the next page.
    collectionView_->setContentOffset({(page + 1) * width, offset.y}, true);
    updateIndexFromOffset();
}

void ADScrollView::changeOffset() {
    const double width = pageWidth();
    const auto count = static_cast<double>(dataSource_.size());
    if (count < 2 || width <= 0) return;
    // Each jump is a whole number of rounds of the list: the same item shows.
    Point offset = collectionView_->contentOffset();
    // Under two pages from the start, it jumps forward by kRepeats/2 rounds.
    if (offset.x < 2 * width) {
        offset.x += width * count * (kRepeats / 2);
        collectionView_->setContentOffset(offset, false);
    }
    offset = collectionView_->contentOffset();
    // Within two pages of the last, it jumps back by kRepeats/2 − 1 rounds. With 3 ads and a width
    // of 320, one round is 960 points.
    if (offset.x > width * (count * kRepeats - 2)) {
        offset.x -= width * count * (kRepeats / 2 - 1);
        collectionView_->setContentOffset(offset, false);
    }
    updateIndexFromOffset();
}

void ADScrollView::pauseTimer() {
    // A far-future fire date holds the timer without dropping it. startTimer's far-past date makes
    // it fire at once.
    if (animationTimer_) animationTimer_->setFireDate(Clock::distantFuture);
}

void ADScrollView::startTimer() {
    if (animationTimer_) animationTimer_->setFireDate(Clock::distantPast);
}

void ADScrollView::stopTimer() {
    // Afterwards pauseTimer, startTimer and addNotification leave the timing alone.
    animationTimer_.reset();
}

void ADScrollView::addNotification() {
    // Pushes the next slide a full interval away; the banner then pauses on resign-active and
    // fires at once on become-active. A second call replaces the held tokens.
    if (animationTimer_) animationTimer_->setFireDate(Clock::current().now() + animationDuration_);
    // The banner holds the tokens: the observers go with it.
    auto& center = NotificationCenter::defaultCenter();
    resignActiveToken_ = center.addObserver(Application::WillResignActiveNotification, nullptr,
                                            [this](const Notification&) { pauseTimer(); });
    becomeActiveToken_ = center.addObserver(Application::DidBecomeActiveNotification, nullptr,
                                            [this](const Notification&) { startTimer(); });
}

void ADScrollView::removeNotification() {
    // Pauses first, then releases both tokens.
    pauseTimer();
    resignActiveToken_.reset();
    becomeActiveToken_.reset();
}

void ADScrollView::setIsShowTitle(bool show) {
    // Reloads only on a change. cellForItem makes the title band or hides it.
    if (show == isShowTitle_) return;
    isShowTitle_ = show;
    collectionView_->reloadData();
}

void ADScrollView::setFrame(const Rect& frame) {
    // Compared before View::setFrame, so a pure move does nothing more.
    const bool resized = frame.width != this->frame().width || frame.height != this->frame().height;
    View::setFrame(frame);
    if (!resized || !collectionView_) return;
    // The index is read before the resize and reload, so the same ad is parked again at the new
    // width.
    const std::int64_t index = currentPageIndex_;
    collectionView_->setFrame(bounds());
    collectionView_->reloadData();
    if (dataSource_.size() > 1) park(index);
    collectionView_->setScrollEnabled(dataSource_.size() > 1 && pageWidth() > 0);
    updateIndexFromOffset();
}

void ADScrollView::layoutSubviews() { collectionView_->setFrame(bounds()); }

void ADScrollView::setUITableViewScrollEnabled(bool enabled) {
    // Walks up to the first view that has an owning controller, without touching that view, and
    // toggles every table on the way. A table around the banner then holds still while a page is
    // dragged.
    for (View* view = superview(); view; view = view->superview()) {
        if (view->owningController()) break;
        if (auto* table = dynamic_cast<TableView*>(view)) table->setScrollEnabled(enabled);
    }
}

// ---- pages ------------------------------------------------------------------

int ADScrollView::numberOfSections(CollectionView&) {
    // There are no pages before the banner has a width. One ad gets a single page, and an empty
    // list gives zero.
    if (pageWidth() <= 0) return 0;
    const auto count = static_cast<int>(dataSource_.size());
    return count == 1 ? 1 : count * kRepeats;
}

// One item per section, so the section number alone picks the ad.
int ADScrollView::numberOfItems(CollectionView&, int) { return dataSource_.empty() ? 0 : 1; }

std::shared_ptr<CollectionViewCell> ADScrollView::cellForItem(CollectionView& collectionView,
                                                              const IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCell(kCellIdentifier, indexPath);
    if (!cell || dataSource_.empty()) return cell;
    // With 3 ads, section 7 shows ad 1.
    const ADViewModel& item = dataSource_[static_cast<size_t>(indexPath.section) % dataSource_.size()];
    // Made once per cell and found again by its tag on reuse. It is resized on every fill because
    // the banner may have changed size.
    auto* imageView = dynamic_cast<ADImageView*>(cell->contentView()->viewWithTag(kImageTag));
    if (!imageView) {
        auto made = View::make<ADImageView>(bounds());
        made->setTag(kImageTag);
        cell->contentView()->addSubview(made);
        imageView = made.get();
    }
    imageView->setFrame(Rect{0, 0, frame().width, frame().height});
    // The cover flag is up when the ad has a ViewTime.
    imageView->setShowLayer(item.ViewTime.has_value());
    ImageHelpers::setImageWithURLStr(*imageView, item.imageUrl, item.placeImage);

    View* band = cell->contentView()->viewWithTag(kTitleBandTag);
    // With titles off, an existing band is hidden, not removed.
    if (!isShowTitle_) {
        if (band) band->setHidden(true);
        return cell;
    }
    if (!band) {
        auto madeBand = View::make();
        madeBand->setTag(kTitleBandTag);
        madeBand->setBackgroundColor(Theme::captionBand());
        auto caption = View::make<Label>();
        caption->setTag(kTitleLabelTag);
        caption->setTextColor(Color::whiteColor());
        caption->setFont(Font::bold(14));
        madeBand->addSubview(caption);
        cell->contentView()->addSubview(madeBand);
        band = madeBand.get();
    }
    // On a 568-point-high screen the band is 30 × 568 / 480 = 35.5 points high, placed at the
    // page's bottom.
    const double height = titleBandHeight();
    const Size page = frame().size();
    band->setHidden(false);
    band->setFrame(Rect{0, page.height - height, page.width, height});
    const double dotWidth = dotView_ ? dotView_->frame().width : 0;
    auto* caption = dynamic_cast<Label*>(band->viewWithTag(kTitleLabelTag));
    // Insets of 10 points on each side, narrowed further by the dot view's width when there is
    // one.
    caption->setFrame(Rect{10, 0, page.width - 20 - dotWidth, height});
    caption->setText(item.title);
    return cell;
}

Size ADScrollView::sizeForItem(CollectionView&, const CollectionViewFlowLayout&, const IndexPath&) {
    // Each item is the banner's full size, so one page is one item.
    return frame().size();
}

EdgeInsets ADScrollView::insetForSection(CollectionView&, const CollectionViewFlowLayout&, int) { return {}; }

double ADScrollView::minimumLineSpacing(CollectionView&, const CollectionViewFlowLayout&, int) { return 0; }

double ADScrollView::minimumInteritemSpacing(CollectionView&, const CollectionViewFlowLayout&, int) { return 0; }

void ADScrollView::didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) {
    collectionView.deselectItem(indexPath);
    if (dataSource_.empty()) return;
    // Reports currentPageIndex_, an index into the list, not the section number.
    if (tapAction_) tapAction_(currentPageIndex_);
}

// ---- scrolling ------------------------------------------------------------------

void ADScrollView::scrollViewDidScroll(ScrollView&) { updateIndexFromOffset(); }

void ADScrollView::scrollViewWillBeginDragging(ScrollView&) {
    if (dataSource_.size() <= 1) return;
    // The timer and the tables around the banner stop while a finger moves the banner.
    pauseTimer();
    setUITableViewScrollEnabled(false);
}

void ADScrollView::scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {
    if (dataSource_.size() <= 1) return;
    // The next slide comes a full interval after the finger lifts.
    if (animationTimer_) animationTimer_->setFireDate(Clock::current().now() + animationDuration_);
    // A settling page wraps when it comes to rest.
    if (!willDecelerate) changeOffset();
    // The tables scroll again whether or not the page is still settling.
    setUITableViewScrollEnabled(true);
}

// Wraps once a fling settles; changeOffset itself skips lists shorter than two.
void ADScrollView::scrollViewDidEndDecelerating(ScrollView&) { changeOffset(); }

} // namespace vk
