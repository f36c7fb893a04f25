/*
 * Tests an endlessly wrapping advertisement banner built on a collection view. Each item is
 * repeated kRepeats times as one-item sections, the view parks in the middle copy and jumps by
 * whole copies near either end, a timer pages it forward, drags pause that timer, and taps report
 * the item index. Pictures come from a fake remote loader that answers each address with a solid
 * colour at once, so the tests read the item on screen from the pixel at the banner's centre and
 * compare it with currentPageIndex and the index a tap reports. Time only passes inside advance,
 * so timer fires and slides happen there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/PeakMemory.h"
#include "support/UiDriver.h"
#include "widgets/ADImageView.h"
#include "widgets/ADScrollView.h"

namespace vk::test {
namespace {

// One distinct colour per item, so that the screen tells which item shows.
const Color kItemColors[] = {
    Color::rgba(0.9f, 0.1f, 0.1f), Color::rgba(0.1f, 0.7f, 0.2f), Color::rgba(0.1f, 0.3f, 0.9f),
    Color::rgba(0.9f, 0.8f, 0.1f), Color::rgba(0.6f, 0.2f, 0.8f),
};

// Compares red, green and blue within 0.04 each and ignores alpha, allowing for scaling and
// blending of the rendered colour.
bool near(Color a, Color b) {
    return std::abs(a.red - b.red) < 0.04f && std::abs(a.green - b.green) < 0.04f &&
           std::abs(a.blue - b.blue) < 0.04f;
}

// Addresses cycle through five pictures, so item i shows colour i % 5; with up to five items each
// item has its own colour.
std::vector<ADViewModel> items(int count) {
    std::vector<ADViewModel> list;
    for (int i = 0; i < count; ++i) {
        ADViewModel item;
        item.imageUrl = "http://ads.test/" + std::to_string(i % 5) + ".png";
        list.push_back(item);
    }
    return list;
}

class ADScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Pictures by address: "http://ads.test/<i>.png" is a solid colour at once.
        previous = ImageView::setRemoteLoader(
            [this](const std::string& address, std::function<void(std::shared_ptr<Image>)> done) {
                // Counts picture requests made through the fake loader.
                ++loads;
                // The colour index is read from the digits after the last slash; stoi stops at
                // ".png".
                const auto slash = address.rfind('/');
                const int i = std::stoi(address.substr(slash + 1));
                // done is called before the loader returns, so a cell's picture is set
                // synchronously and shows in the next screen image.
                done(Image::solid(kItemColors[i], {32, 16}));
            });
        window = View::make<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
    }
    // Restores the loader that SetUp replaced, after the window and its views have been dropped.
    void TearDown() override {
        window.reset();
        ImageView::setRemoteLoader(previous);
        UiTest::TearDown();
    }

    // A duration of 0 means no timer. The frame runs from y 100 with height 150, so its centre is
    // at y 175, where the tests drag and tap.
    std::shared_ptr<ADScrollView> banner(int count, double duration = 0, double width = 320) {
        auto view = ADScrollView::make(Rect{0, 100, width, 150}, duration, items(count));
        window->addSubview(view);
        view->layoutIfNeeded();
        return view;
    }

    // Which item the screen shows at the banner's middle (-1: none of them).
    int shownItem(const ADScrollView& view) {
        // Scales points to pixels by pixelWidth / 320, which takes the window to be 320 points
        // wide and uses the same factor vertically.
        auto image = ui.screenImage();
        const Rect f = view.frame();
        const Color c = image->pixel(int((f.x + f.width / 2) * image->pixelWidth() / 320),
                                     int((f.y + f.height / 2) * image->pixelWidth() / 320));
        for (int i = 0; i < 5; ++i)
            if (near(c, kItemColors[i])) return i;
        return -1;
    }

    // The offset in points; divided by the width 320 it gives the page, so 9600 is page 30.
    double offset(const ADScrollView& view) { return view.collectionView()->contentOffset().x; }

    std::shared_ptr<Window> window;
    ImageView::RemoteLoader previous;
    int loads = 0;
};

TEST_F(ADScrollViewTest, GeometryByNumberOfItems) {
    struct Case {
        int count;
        double width;
        int pages;
        double parkedAt;
        bool scrolls;
    };
    // Three items make 60 one-item sections, 20 copies, and the view parks on page 30, the first
    // item of the middle copy, at 30 × 320 = 9600. One item gets one page and no scrolling; no
    // items, or zero width, give no pages at all.
    const Case cases[] = {
        {0, 320, 0, 0, false},
        {1, 320, 1, 0, false},
        {3, 320, 60, 9600, true},
        {3, 0, 0, 0, false},  // no width: nothing to show, nothing to divide by
        {0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items, width " + std::to_string(c.width));
        auto view = banner(c.count, 3, c.width);
        EXPECT_EQ(view->collectionView()->numberOfSections(), c.pages);
        for (int s = 0; s < c.pages; ++s) EXPECT_EQ(view->collectionView()->numberOfItems(s), 1);
        EXPECT_EQ(offset(*view), c.parkedAt);
        EXPECT_EQ(view->collectionView()->isScrollEnabled(), c.scrolls);
        EXPECT_EQ(view->currentPageIndex(), 0);
        if (c.pages > 0) {
            EXPECT_EQ(view->collectionView()->contentSize().width, c.pages * c.width);
            EXPECT_EQ(shownItem(*view), 0);
        }
        // Ticks, wraps and taps are harmless.
        int taps = 0;
        view->setTapActionBlock([&](std::int64_t) { ++taps; });
        // Calls the tick and the wrap by hand and lets time pass. With one item or none the offset
        // must not move, and with no pages a tap must not reach the block.
        view->animationTimerDidFired();
        view->changeOffset();
        advance(3.5);
        if (c.count <= 1) { EXPECT_EQ(offset(*view), c.parkedAt); }
        if (c.pages == 0) { EXPECT_FALSE(ui.tapAt({160, 175}) && taps > 0); }
        view->removeFromSuperview();
    }
}

TEST_F(ADScrollViewTest, WrapTableForThreeItems) {
    // Page before the wrap -> page after it; the same item shows on both.
    struct Case {
        int fromPage;
        int toPage;
    };
    // With three items, pages 0 and 1 jump forward 30 pages and page 59 jumps back 27 pages to 32,
    // while pages 2 to 58 stay put. Each jump is a whole number of copies, so the item is kept.
    const Case cases[] = {
        {0, 30},   // the copy of item 0, not item 1
        {1, 31},
        {2, 2},    // inside the thresholds: no move
        {30, 30},
        {58, 58},
        {59, 32},
        {60 - 1, 32},
    };
    auto view = banner(3);
    for (const auto& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.fromPage));
        view->collectionView()->setContentOffset({320.0 * c.fromPage, 0}, false);
        const auto before = view->currentPageIndex();
        EXPECT_EQ(before, c.fromPage % 3);
        // The wrap is instant, so neither the index nor the item on screen may change.
        view->changeOffset();
        EXPECT_EQ(offset(*view), 320.0 * c.toPage);
        EXPECT_EQ(view->currentPageIndex(), before);
        // Lays out cells at the new offset before the pixel is read.
        view->layoutIfNeeded();
        EXPECT_EQ(shownItem(*view), c.fromPage % 3);
    }
}

TEST_F(ADScrollViewTest, TicksPageForwardEveryIntervalAndTheIndexFollowsTheScreen) {
    auto view = banner(3, 3.0);
    ASSERT_NE(view->animationTimer(), nullptr);
    EXPECT_EQ(view->animationTimer()->modes(), Timer::Modes::Common);
    // Just before the first interval ends, the banner still sits on page 30.
    advance(2.9);
    EXPECT_EQ(offset(*view), 9600);
    double sinceTick = 2.9;
    for (int tick = 1; tick <= 100; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        // Tops time up to exactly one interval since the last tick, so each pass covers one tick.
        advance(3.0 - sinceTick);
        sinceTick = 0;
        // After tick n the index is n % 3 at once, before the slide ends.
        EXPECT_EQ(view->currentPageIndex(), tick % 3);
        if (tick % 17 == 0 || tick > 95) {
            advance(0.35);  // the slide is over
            sinceTick = 0.35;
            EXPECT_EQ(shownItem(*view), tick % 3);
        }
        const double x = offset(*view);
        // Over 100 ticks the wrap keeps the offset between pages 2 and 59, never nearer an edge.
        EXPECT_GE(x, 2 * 320.0);
        EXPECT_LE(x, 59 * 320.0);  // the last page; the next tick wraps before it slides
    }
}

TEST_F(ADScrollViewTest, SweepOfTicksAndDragsAlwaysReportsTheItemOnScreen) {
    auto view = banner(5, 3.0);
    std::vector<std::int64_t> reported;
    view->setTapActionBlock([&](std::int64_t index) { reported.push_back(index); });
    // A fixed sequence: t = tick, l = drag left (next), r = drag right (back).
    const std::string steps = "ttlltrrrrrrrrrrrrtlrlrlttttttttttttttttttttttttttttllllllllllllllllllllllrrrtt";
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i) + " " + steps[i]);
        if (steps[i] == 't') {
            advance(3.0);
        } else {
            const bool left = steps[i] == 'l';
            ASSERT_TRUE(ui.drag(left ? Point{260, 175} : Point{60, 175}, left ? Point{60, 175} : Point{260, 175}, 8,
                                0.2));
        }
        // Covers the slide or the drag's settling, so the banner rests on a page before the screen
        // is read.
        advance(0.6);
        const int shown = shownItem(*view);
        ASSERT_NE(shown, -1);
        EXPECT_EQ(view->currentPageIndex(), shown);
        const size_t before = reported.size();
        // A tap at the banner's centre must report exactly once, and the index it reports must be
        // the item on screen.
        ASSERT_TRUE(ui.tapAt({160, 175}));
        ASSERT_EQ(reported.size(), before + 1);
        EXPECT_EQ(reported.back(), shown);
    }
}

TEST_F(ADScrollViewTest, DragPausesTheTimerAndResumesOneIntervalAfterTheFingerLifts) {
    auto view = banner(3, 3.0);
    advance(2.0);
    // Starting a drag pauses the timer by moving its fire date to the distant future.
    view->scrollViewWillBeginDragging(*view->collectionView());
    EXPECT_EQ(view->animationTimer()->fireDate(), Clock::distantFuture);
    advance(10.0);
    EXPECT_EQ(offset(*view), 9600);
    view->scrollViewDidEndDragging(*view->collectionView(), false);
    // Ending the drag sets the next fire one full interval from now, not what was left of the old
    // one; just after 3.0 seconds the tick moves from 9600 to page 31, 9920.
    EXPECT_DOUBLE_EQ(view->animationTimer()->fireDate(), clock->now() + 3.0);
    advance(2.9);
    EXPECT_EQ(offset(*view), 9600);
    advance(0.2);
    EXPECT_EQ(offset(*view), 9920);
}

TEST_F(ADScrollViewTest, ADragThatEndsOnPageOneLandsOnTheSameItemInTheMiddle) {
    auto view = banner(3);
    // Page 2 is inside the thresholds. Dragging right moves to page 1, below them, so the wrap
    // sends it 30 pages on to page 31, which shows the same item 1.
    view->collectionView()->setContentOffset({320.0 * 2, 0}, false);
    ASSERT_TRUE(ui.drag({60, 175}, {260, 175}, 8, 0.2));
    advance(1.0);
    EXPECT_EQ(offset(*view), 320.0 * 31);
    EXPECT_EQ(view->currentPageIndex(), 1);
    EXPECT_EQ(shownItem(*view), 1);
}

TEST_F(ADScrollViewTest, DraggingKeepsEnclosingTablesStillUpToTheScreensRootView) {
    struct Case {
        const char* name;
        double duration;
        int count;
        bool tableStillWhileDragging;
    };
    const Case cases[] = {
        {"with a timer", 3.0, 3, true},
        {"without a timer", 0, 3, true},
        {"one item: nothing to drag", 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = std::make_shared<ViewController>();
        auto root = controller->view();
        auto outer = View::make<TableView>(Rect{0, 0, 320, 500});  // above the root view: left alone
        auto table = View::make<TableView>(Rect{0, 0, 320, 400});
        auto row = View::make(Rect{0, 0, 320, 200});
        auto view = ADScrollView::make(Rect{0, 0, 320, 150}, c.duration, items(c.count));
        outer->addSubview(root);
        root->addSubview(table);
        table->addSubview(row);
        row->addSubview(view);
        // Starting a drag turns off scrolling of the table between the banner and the root view,
        // except for a one-item banner, which has nothing to drag; ending the drag turns it back
        // on. The timer exists only when the duration is above 0.
        view->scrollViewWillBeginDragging(*view->collectionView());
        EXPECT_EQ(table->isScrollEnabled(), !c.tableStillWhileDragging);
        EXPECT_TRUE(outer->isScrollEnabled());
        view->scrollViewDidEndDragging(*view->collectionView(), false);
        EXPECT_TRUE(table->isScrollEnabled());
        EXPECT_EQ(view->animationTimer() != nullptr, c.duration > 0);
    }
}

TEST_F(ADScrollViewTest, TheTimerHoldsTheBannerWeaklyAndStopsWhenItGoesAway) {
    std::weak_ptr<Timer> timer;
    std::weak_ptr<ADScrollView> weak;
    {
        auto view = banner(3, 3.0);
        // Only weak references outlive the block, so the banner can be freed once it is removed
        // from the window.
        timer = view->animationTimer();
        weak = view;
        view->removeFromSuperview();
    }
    // The timer does not keep the banner alive, and after its next fire time the timer is gone or
    // no longer valid.
    EXPECT_TRUE(weak.expired());
    advance(3.5);
    auto t = timer.lock();
    EXPECT_TRUE(!t || !t->isValid());
}

TEST_F(ADScrollViewTest, OneItemStandsStillAndTapsReportZero) {
    auto view = banner(1, 3.0);
    std::vector<std::int64_t> reported;
    view->setTapActionBlock([&](std::int64_t index) { reported.push_back(index); });
    advance(10.0);
    EXPECT_EQ(offset(*view), 0);
    // The drag may not move a one-item banner; whether or not ui.drag succeeds, the offset must
    // stay 0.
    ASSERT_FALSE(ui.drag({260, 175}, {60, 175}, 8, 0.2) && offset(*view) != 0);
    advance(1.0);
    EXPECT_EQ(offset(*view), 0);
    ASSERT_TRUE(ui.tapAt({160, 175}));
    EXPECT_EQ(reported, std::vector<std::int64_t>{0});
    EXPECT_EQ(shownItem(*view), 0);
}

TEST_F(ADScrollViewTest, ReplacingTheListStandsOnItsFirstItemAndPagesLoadTheirPicturesOnce) {
    auto view = banner(3, 3.0);
    // Two ticks and their slides bring the index to 2 before the list is replaced.
    advance(7.0);
    EXPECT_EQ(view->currentPageIndex(), 2);
    struct Case {
        int count;
        double offset;
    };
    // Each new list parks on the first item of its middle copy: 5 items give 100 pages, page 50 at
    // 16000; 2 items give 40 pages, page 20 at 6400; 1 item or none park at 0.
    const Case cases[] = {{5, 16000}, {1, 0}, {0, 0}, {2, 6400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items");
        view->reloadCollectionViewWithNewList(items(c.count));
        view->layoutIfNeeded();
        EXPECT_EQ(view->currentPageIndex(), 0);
        EXPECT_EQ(offset(*view), c.offset);
        if (c.count > 0) { EXPECT_EQ(shownItem(*view), 0); }
    }
    // A page's picture view is made once and found again by its tag.
    auto cells = view->collectionView()->visibleCells();
    ASSERT_FALSE(cells.empty());
    for (const auto& cell : cells) {
        int pictures = 0;
        // kImageTag marks the picture view; a cell holding two of them would mean the view was
        // added again instead of found.
        for (const auto& sub : cell->contentView()->subviews()) pictures += sub->tag() == ADScrollView::kImageTag;
        EXPECT_EQ(pictures, 1);
    }
}

TEST_F(ADScrollViewTest, AThousandItemsPageAndWrapLikeThree) {
    auto view = banner(1000, 3.0);
    // 1000 items give 20000 sections and park at page 10000; one tick takes the index to 1.
    EXPECT_EQ(view->collectionView()->numberOfSections(), 20000);
    EXPECT_EQ(offset(*view), 320.0 * 10000);
    advance(3.1);
    EXPECT_EQ(view->currentPageIndex(), 1);
    view->collectionView()->setContentOffset({320.0 * 19999, 0}, false);
    // Page 19999 shows item 999 in the last copy; the wrap moves back 9 copies, 9000 pages, and
    // keeps item 999.
    view->changeOffset();
    EXPECT_EQ(view->currentPageIndex(), 999);
    EXPECT_EQ(offset(*view), 320.0 * (19999 - 9000));
}

TEST_F(ADScrollViewTest, MemoryFollowsThePagesInViewNotTheLengthOfTheList) {
    // Forty thousand ads stand 800,000 pages wide: only the page in view
    // (and the one sliding in) may cost memory, never a record per page.
    auto list = items(40000);
    // resetPeakMemory reports whether peak memory can be read; without it only the paging checks
    // run.
    const bool measured = resetPeakMemory();
    const double before = statusMb("VmRSS:");
    auto view = ADScrollView::make(Rect{0, 100, 320, 150}, 3.0, std::move(list));
    window->addSubview(view);
    view->layoutIfNeeded();
    // 40000 items times kRepeats sections, parked at page 400000 in the middle copy.
    EXPECT_EQ(view->collectionView()->numberOfSections(), 40000 * ADScrollView::kRepeats);
    EXPECT_EQ(offset(*view), 320.0 * 400000);
    EXPECT_EQ(shownItem(*view), 0);
    advance(3.6);  // one tick and its slide
    EXPECT_EQ(view->currentPageIndex(), 1);
    EXPECT_EQ(shownItem(*view), 1);
    // At most the page in view and the page sliding in have cells.
    EXPECT_LE(view->collectionView()->visibleCells().size(), 2u);
    if (measured) {
        // The peak resident size may grow by less than 40 over the resident size read before the
        // banner was made.
        EXPECT_LT(statusMb("VmHWM:") - before, 40) << "peak resident memory growth";
    }
}

TEST_F(ADScrollViewTest, ViewTimeSetsTheCoverFlagOfThePicture) {
    auto list = items(2);
    // Only item 0 gets a ViewTime. With two items it fills the even sections, so the cover flag
    // must be set on exactly those.
    list[0].ViewTime = "2026-01-05 09:00:00";
    auto view = ADScrollView::make(Rect{0, 100, 320, 150}, 0, list);
    window->addSubview(view);
    view->layoutIfNeeded();
    for (const auto& cell : view->collectionView()->visibleCells()) {
        auto ip = view->collectionView()->indexPathForCell(cell.get());
        ASSERT_TRUE(ip);
        auto* picture = dynamic_cast<ADImageView*>(cell->contentView()->viewWithTag(ADScrollView::kImageTag));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->showLayer(), ip->section % 2 == 0);
    }
}


TEST_F(ADScrollViewTest, TheTimerRestsWhileTheAppIsAwayAndPagesAtOnceOnItsReturn) {
    auto view = banner(3, 3.0);
    advance(1.0);
    // Registering for the app notifications also restarts the interval: the next fire is 3.0 from
    // now, not from when the banner was made.
    view->addNotification();
    // From now, one full interval.
    EXPECT_DOUBLE_EQ(view->animationTimer()->fireDate(), clock->now() + 3.0);
    advance(2.9);
    EXPECT_EQ(offset(*view), 9600);
    // Leaving the app pauses the timer, and thirty seconds away do not page the banner.
    Application::shared().simulateLeave();
    EXPECT_EQ(view->animationTimer()->fireDate(), Clock::distantFuture);
    advance(30.0);
    EXPECT_EQ(offset(*view), 9600);
    EXPECT_EQ(view->currentPageIndex(), 0);

    // Returning fires at once instead of waiting an interval, so after the 0.35 slide the banner
    // is on page 31, and one interval later on page 32.
    Application::shared().simulateReturn();
    advance(0.35);  // fires at once, then slides
    EXPECT_EQ(offset(*view), 9920);
    EXPECT_EQ(view->currentPageIndex(), 1);
    EXPECT_EQ(shownItem(*view), 1);
    advance(3.0);
    EXPECT_EQ(offset(*view), 10240);

    // Without the notifications the timer stays paused, away or back.
    view->removeNotification();
    EXPECT_EQ(view->animationTimer()->fireDate(), Clock::distantFuture);
    Application::shared().simulateLeaveAndReturn();
    advance(10.0);
    EXPECT_EQ(offset(*view), 10240);
    view->startTimer();
    advance(0.35);
    EXPECT_EQ(offset(*view), 10560);
}

TEST_F(ADScrollViewTest, PauseStartAndStopDriveTheTimer) {
    auto view = banner(3, 3.0);
    // pauseTimer holds page 30 however long; startTimer fires at once; stopTimer drops the timer,
    // so animationTimer returns null and nothing pages.
    view->pauseTimer();
    advance(20.0);
    EXPECT_EQ(offset(*view), 9600);
    view->startTimer();
    advance(0.35);
    EXPECT_EQ(offset(*view), 9920);
    view->stopTimer();
    EXPECT_EQ(view->animationTimer(), nullptr);
    advance(20.0);
    EXPECT_EQ(offset(*view), 9920);
    // A banner without a duration has nothing to pause or start.
    auto still = banner(3, 0);
    // No timer is made for a duration of 0, so these calls leave the banner on page 30.
    still->addNotification();
    still->startTimer();
    advance(5.0);
    EXPECT_EQ(offset(*still), 9600);
}

TEST_F(ADScrollViewTest, TheTitleBandCarriesEachItemsTitleWhenShown) {
    auto list = items(3);
    const char* titles[] = {"新店开业全场八折", "话费充值送赏金", "Weekend offer"};
    for (int i = 0; i < 3; ++i) list[i].title = titles[i];
    auto view = ADScrollView::make(Rect{0, 100, 320, 150}, 0, list);
    window->addSubview(view);
    view->layoutIfNeeded();
    // Titles are off by default: a cell either has no band view or its band is hidden.
    EXPECT_FALSE(view->isShowTitle());
    auto band = [](const CollectionViewCell& cell) {
        return cell.contentView()->viewWithTag(ADScrollView::kTitleBandTag);
    };
    auto visible = view->collectionView()->visibleCells();
    ASSERT_FALSE(visible.empty());
    for (const auto& cell : visible) EXPECT_TRUE(band(*cell) == nullptr || band(*cell)->isHidden());

    view->setIsShowTitle(true);
    view->layoutIfNeeded();
    // The band height scales with the screen: 30 points on a 480-point-tall screen, more on taller
    // ones.
    const double height = 30 * Screen::main().bounds().height / 480;
    visible = view->collectionView()->visibleCells();
    ASSERT_FALSE(visible.empty());
    for (const auto& cell : visible) {
        auto ip = view->collectionView()->indexPathForCell(cell.get());
        ASSERT_TRUE(ip);
        View* shown = band(*cell);
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->isHidden());
        // The band sits full width at the bottom of the 150-point cell, black at 0.4 alpha; the
        // caption is inset 10 points on each side and is white bold 14.
        EXPECT_EQ(shown->frame(), (Rect{0, 150 - height, 320, height}));
        EXPECT_TRUE(near(shown->backgroundColor(), Color::black()));
        EXPECT_FLOAT_EQ(shown->backgroundColor().alpha, 0.4f);
        auto* caption = dynamic_cast<Label*>(shown->viewWithTag(ADScrollView::kTitleLabelTag));
        ASSERT_NE(caption, nullptr);
        // section % 3 gives the item, so each page's caption is its own item's title.
        EXPECT_EQ(caption->text(), titles[ip->section % 3]);
        EXPECT_EQ(caption->frame(), (Rect{10, 0, 300, height}));
        EXPECT_TRUE(near(caption->textColor(), Color::whiteColor()));
        EXPECT_EQ(caption->font(), Font::bold(14));
    }
    // On screen: the band darkens the picture's bottom, the top keeps its colour.
    auto image = ui.screenImage();
    const double scale = image->pixelWidth() / 320.0;
    // The banner spans y 100 to 250; a point near its top and a point inside the band are read at
    // the same x.
    const Color top = image->pixel(int(300 * scale), int(110 * scale));
    const Color bottom = image->pixel(int(300 * scale), int((250 - height / 2) * scale));
    EXPECT_TRUE(near(top, kItemColors[0]));
    EXPECT_FALSE(near(bottom, kItemColors[0]));
    // The lower red shows that the translucent black is drawn over the picture.
    EXPECT_LT(bottom.red, kItemColors[0].red);
    ui.snapshot("ad_banner_title_band");

    // Turning titles off hides the band views rather than removing them.
    view->setIsShowTitle(false);
    view->layoutIfNeeded();
    for (const auto& cell : view->collectionView()->visibleCells()) {
        ASSERT_NE(band(*cell), nullptr);
        EXPECT_TRUE(band(*cell)->isHidden());
    }
}

} // namespace
} // namespace vk::test
