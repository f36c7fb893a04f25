/*
 * Implements the navigation bar. One Appearance is shared by every bar and carries a generation
 * counter. Each bar owns a title button, a back button and views built from the current
 * NavigationItem's bar button items. setItem and the items' change handlers call rebuild, which
 * recreates those views. layoutSubviews places the back button and left items from the left and
 * the right items from the right, grows small touch targets, and fits the title between them. An
 * appearance change bumps the generation, and each bar reapplies colours and fonts the next time
 * it lays out or draws.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ChromeButton.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace vk {

namespace {

NavigationBar::Appearance& sharedAppearance() {
    static NavigationBar::Appearance appearance;
    return appearance;
}
// Bumped by each setAppearance. Each bar compares it with the value it last applied, in
// layoutSubviews and draw, so changes reach existing bars without a list of live bars.
unsigned gAppearanceGeneration = 1;

// The status strip above the bar: 64 - 44 = 20 points.
constexpr double kStatusHeight = NavigationBar::kHeight - NavigationBar::kBarHeight;
constexpr double kBackMargin = 8;
constexpr double kItemMargin = 16;
constexpr double kItemGap = 8;
// The smallest width and height a finger can hit reliably.
constexpr double kMinTouchTarget = 44;

} // namespace

const NavigationBar::Appearance& NavigationBar::appearance() { return sharedAppearance(); }

void NavigationBar::setAppearance(const Appearance& appearance) {
    sharedAppearance() = appearance;
    ++gAppearanceGeneration;
    markNeedsDisplay();
}

void NavigationBar::resetAppearance() { setAppearance(Appearance{}); }

NavigationBar::NavigationBar() : View(Rect{0, 0, Screen::main().bounds().width, kHeight}) {
    title_ = View::make<ChromeButton>();
    title_->setMaxLines(1);
    addSubview(title_);
    back_ = View::make<ChromeButton>();
    back_->setShowsChevron(true);
    // The handler is copied before it runs, so it stays alive even if the action replaces or
    // clears backAction_ while running.
    back_->setAction([this] {
        if (backAction_) {
            auto action = backAction_;
            action();
        }
    });
    back_->setHidden(true);
    addSubview(back_);
    applyAppearance();
}

// Clears the handlers this bar installed on its item and bar button items, so items that outlive
// the bar keep no handler from it.
NavigationBar::~NavigationBar() { detachHandlers(); }

View* NavigationBar::backItemView() const { return back_->isHidden() ? nullptr : back_.get(); }

View* NavigationBar::titleView() const { return customTitle_ ? customTitle_.get() : title_.get(); }

void NavigationBar::detachHandlers() {
    if (!item_) return;
    item_->setChangeHandler(nullptr);
    for (auto& i : item_->leftBarButtonItems()) i->setChangeHandler(nullptr);
    for (auto& i : item_->rightBarButtonItems()) i->setChangeHandler(nullptr);
}

void NavigationBar::setItem(std::shared_ptr<NavigationItem> item, std::optional<std::string> backTitle) {
    detachHandlers();
    item_ = std::move(item);
    backTitle_ = std::move(backTitle);
    rebuild();
}

std::shared_ptr<View> NavigationBar::viewForItem(const std::shared_ptr<BarButtonItem>& item) {
    if (item->customView()) return item->customView();
    auto button = View::make<ChromeButton>();
    button->setTitle(item->title());
    button->setImage(item->image());
    button->setTintsImage(true);
    button->setFont(item->style() == BarButtonItem::Style::Done ? Font::bold(17) : Font::system(17));
    button->setEnabled(item->isEnabled());
    std::weak_ptr<BarButtonItem> weakItem = item;
    // The button holds the item weakly and does not keep it alive.
    button->setAction([weakItem] {
        if (auto i = weakItem.lock()) i->trigger();
    });
    return button;
}

// Makes the subviews for the current item again (items change rarely).
void NavigationBar::rebuild() {
    // Removes the old item views first. leftViews_ and rightViews_ are rebuilt index-aligned with
    // the item lists, with nullptr for fixed spaces; layoutSubviews relies on this alignment.
    for (auto* list : {&leftViews_, &rightViews_})
        for (auto& v : *list)
            if (v) v->removeFromSuperview();
    leftViews_.clear();
    rightViews_.clear();
    if (customTitle_) customTitle_->removeFromSuperview();
    customTitle_.reset();

    // The bar holds item_, so handlers stored on the items capture the bar weakly; a strong
    // capture would keep the bar and its item alive together.
    std::weak_ptr<NavigationBar> weak = weakSelfAs<NavigationBar>();
    auto onChange = [weak] {
        if (auto bar = weak.lock()) bar->rebuild();
    };

    if (item_) {
        item_->setChangeHandler(onChange);
        // Fixed spaces get no view; layout reads the widths from the items.
        for (auto& i : item_->leftBarButtonItems()) {
            i->setChangeHandler(onChange);
            leftViews_.push_back(i->isFixedSpace() ? nullptr : viewForItem(i));
        }
        for (auto& i : item_->rightBarButtonItems()) {
            i->setChangeHandler(onChange);
            rightViews_.push_back(i->isFixedSpace() ? nullptr : viewForItem(i));
        }
        for (auto& v : leftViews_)
            if (v) addSubview(v);
        for (auto& v : rightViews_)
            if (v) addSubview(v);
        if (item_->titleView()) {
            customTitle_ = item_->titleView();
            addSubview(customTitle_);
        }
    }
    title_->setTitle(item_ ? item_->title() : std::string());
    title_->setHidden(customTitle_ != nullptr);
    // The back button shows only when a back title was given, the item has no left items and does
    // not hide it; the navigation controller passes nullopt for its root, so the root shows none.
    bool showBack = item_ && backTitle_ && item_->leftBarButtonItems().empty() && !item_->hidesBackButton();
    back_->setHidden(!showBack);
    back_->setTitle(showBack ? *backTitle_ : std::string());
    applyAppearance();
    setNeedsLayout();
}

void NavigationBar::applyAppearance() {
    const Appearance& a = appearance();
    // Records the generation applied, so layoutSubviews and draw skip reapplying until
    // setAppearance bumps it again.
    appearanceGeneration_ = gAppearanceGeneration;
    title_->setFont(a.titleFont);
    title_->setColor(a.titleColor);
    back_->setColor(a.tintColor);
    for (auto* list : {&leftViews_, &rightViews_})
        for (auto& v : *list)
            if (auto* b = dynamic_cast<ChromeButton*>(v.get())) b->setColor(a.tintColor);
}

void NavigationBar::layoutSubviews() {
    if (appearanceGeneration_ != gAppearanceGeneration) applyAppearance();
    const double w = bounds().width;
    const double top = kStatusHeight, h = kBarHeight;
    auto place = [&](View& v, double x) {
        Size s = v.frame().size();
        // Buttons are sized to fit their content at full bar height; other views keep their own
        // size and are only centred vertically.
        if (auto* b = dynamic_cast<ChromeButton*>(&v)) s = {b->sizeThatFits({0, h}).width, h};
        v.setFrame({x, top + (h - s.height) / 2, s.width, s.height});
        return s.width;
    };

    double left = kBackMargin;
    // The left cursor starts after the back button plus a gap, else at 16: a 60-wide back button
    // gives 8 + 60 + 8 = 76.
    if (!back_->isHidden()) left += place(*back_, kBackMargin) + kItemGap;
    else left = kItemMargin;
    if (item_) {
        const auto& items = item_->leftBarButtonItems();
        for (size_t i = 0; i < items.size(); ++i) {
            // Fixed spaces only advance the cursor by their width; index i matches leftViews_[i].
            if (items[i]->isFixedSpace()) left += items[i]->width();
            else left += place(*leftViews_[i], left) + kItemGap;
        }
    }
    // Right items go from the right edge inward, the first item rightmost: width 320 and a 50-wide
    // button give cursor 304, the button at 254, and the next cursor at 246.
    double right = w - kItemMargin;
    if (item_) {
        const auto& items = item_->rightBarButtonItems();
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]->isFixedSpace()) {
                right -= items[i]->width();
                continue;
            }
            View& v = *rightViews_[i];
            double vw = dynamic_cast<ChromeButton*>(&v) ? static_cast<ChromeButton&>(v).sizeThatFits({0, h}).width
                                                        : v.frame().width;
            right -= vw;
            place(v, right);
            right -= kItemGap;
        }
    }

    // Runs after every item is placed, because it reads the neighbours' frames.
    growTouchTargets();

    // The title is centred on the bar, pushed aside by the items, and
    // shortened when it still does not fit between them.
    View& title = *titleView();
    Size s = customTitle_ ? customTitle_->frame().size() : Size{title_->sizeThatFits({0, h}).width, h};
    // Keeps the title within both item cursors and at least 16 points from each edge.
    double minX = std::max(left, kItemMargin), maxX = std::min(right, w - kItemMargin);
    double width = std::min(s.width, std::max(0.0, maxX - minX));
    // Example: w 320, left 76, right 246, title 200 wide. The width shrinks to 170, and the
    // centred x of 75 clamps up to 76.
    double x = std::clamp((w - width) / 2, minX, std::max(minX, maxX - width));
    title.setFrame({x, top + (h - s.height) / 2, width, s.height});
}

// Items narrower than a finger take touches on a 44-point-wide target around
// what they draw, short of the bar's edges and of the halfway line to the
// next item; a target cut short on one side grows on the other.
void NavigationBar::growTouchTargets() {
    std::vector<View*> items;
    if (!back_->isHidden()) items.push_back(back_.get());
    for (auto* list : {&leftViews_, &rightViews_})
        for (auto& v : *list)
            if (v && !v->isHidden()) items.push_back(v.get());
    // Sorting by x lets each item find its neighbours across the back, left and right lists.
    std::sort(items.begin(), items.end(), [](View* a, View* b) { return a->frame().x < b->frame().x; });
    for (size_t i = 0; i < items.size(); ++i) {
        auto* button = dynamic_cast<ChromeButton*>(items[i]);
        if (!button) continue;
        const Rect f = button->frame();
        // The outermost items are limited by the bar's edges, the others by the midpoint of the
        // gap to each neighbour, so two targets never overlap.
        const double minX = i == 0 ? 0 : (items[i - 1]->frame().maxX() + f.x) / 2;
        const double maxX = i + 1 == items.size() ? bounds().width : (f.maxX() + items[i + 1]->frame().x) / 2;
        const double room = std::max(0.0, f.x - minX), roomRight = std::max(0.0, maxX - f.maxX());
        const double need = std::max(0.0, kMinTouchTarget - f.width);
        // Splits the missing width in half, then gives what one side cannot take to the other:
        // with need 20, room 30 on the left and 3 on the right, left is 10, right is 3, then left
        // becomes 17.
        double left = std::min(room, need / 2);
        double right = std::min(roomRight, need - left);
        left = std::min(room, need - right);
        // The missing height is split evenly between top and bottom; buttons placed at the full
        // 44-point bar height get 0.
        const double extraHeight = std::max(0.0, kMinTouchTarget - f.height) / 2;
        button->setTouchOutsets({extraHeight, left, extraHeight, right});
    }
}

void NavigationBar::draw(Painter& painter, const Rect& bounds) {
    // After an appearance change the bar also lays out again, because the title's size depends on
    // the new font.
    if (appearanceGeneration_ != gAppearanceGeneration) {
        applyAppearance();
        setNeedsLayout();
    }
    const Appearance& a = appearance();
    if (a.backgroundImage) painter.drawImage(*a.backgroundImage, bounds);
    else painter.fillRect(bounds, a.backgroundColor);
    // A 0.5-point hairline along the bottom edge, unless shadowHidden is set.
    if (!a.shadowHidden)
        painter.fillRect({bounds.x, bounds.maxY() - 0.5, bounds.width, 0.5}, Color::black().withAlpha(0.3f));
}

} // namespace vk
