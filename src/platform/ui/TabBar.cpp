/*
 * Shows one TabBarItemView per item, laid out side by side at equal widths over a background image
 * or a flat tint with a hairline on top. Each item view holds a raw back-pointer to the bar. It
 * reads the selection and tint colours through that pointer when drawing and calls tapped when a
 * touch ends inside it. setItems cuts that pointer on the old views before they are removed.
 * tapped passes the index to onTap_. The bar's own selection changes only through
 * setSelectedIndex.
 */
#include "platform/ui/TabBar.h"

#include <algorithm>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"

namespace vk {

// One tab: the item's image (selected or not) above its title.
class TabBarItemView : public View {
public:
    TabBarItemView(TabBar* bar, size_t index, std::shared_ptr<TabBarItem> item)
        : bar_(bar), index_(index), item_(std::move(item)) {}

    // A detached view, with bar_ set to null, never counts as selected.
    bool isSelected() const { return bar_ && bar_->selectedIndex() == index_; }
    std::string displayedText() const override { return item_->title(); }

    void draw(Painter& painter, const Rect& bounds) override {
        bool selected = isSelected();
        const auto& image = selected ? item_->selectedImage() : item_->image();
        if (image) {
            Size s = image->size();
            // Shrinks the image to fit a 30 by 30 box but never enlarges it. Example: 60 by 40
            // gives scale min(1, 0.5, 0.75) = 0.5, shown 30 by 20, drawn 4 + 5 points below the
            // top.
            double scale = std::min(1.0, std::min(30.0 / std::max(1.0, s.width), 30.0 / std::max(1.0, s.height)));
            Size shown{s.width * scale, s.height * scale};
            painter.drawImage(*image, {bounds.midX() - shown.width / 2, bounds.y + 4 + (30 - shown.height) / 2,
                                       shown.width, shown.height});
        }
        if (!item_->title().empty()) {
            auto state = selected ? TabBarItem::State::Selected : TabBarItem::State::Normal;
            TextStyle style;
            style.font = Font::system(10);
            // The item's colour for this state wins; without one, the bar's tint or unselected
            // tint is used.
            style.color = item_->titleColor(state).value_or(selected ? bar_->tintColor() : bar_->unselectedTintColor());
            auto layout = TextLayout::make(item_->title(), style, 0);
            Size s = layout->size();
            // With an image the title sits 3 points above the bottom; without one it is centred
            // vertically.
            double y = image ? bounds.maxY() - s.height - 3 : bounds.midY() - s.height / 2;
            painter.drawText(*layout, {bounds.midX() - s.width / 2, y});
        }
    }

    // The empty bodies mean the begin, move and cancel phases do nothing here; only the lift acts.
    void touchesBegan(const Touch&) override {}
    void touchesMoved(const Touch&) override {}
    void touchesCancelled(const Touch&) override {}
    void touchesEnded(const Touch& touch) override {
        Point p = touch.locationIn(this);
        // The tap counts only if the finger lifts inside this view and the view still belongs to a
        // bar.
        if (bar_ && pointInside(p)) bar_->tapped(index_);
    }

    void detach() { bar_ = nullptr; }

private:
    TabBar* bar_;
    size_t index_;
    std::shared_ptr<TabBarItem> item_;
};

// The bar starts as wide as the main screen; the height is kHeight.
TabBar::TabBar() : View(Rect{0, 0, Screen::main().bounds().width, kHeight}) {}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
    for (auto& v : views_) {
        // Cuts the back-pointer, so an old view that is still alive elsewhere cannot call tapped
        // or read the bar.
        static_cast<TabBarItemView&>(*v).detach();
        v->removeFromSuperview();
    }
    views_.clear();
    items_ = std::move(items);
    for (size_t i = 0; i < items_.size(); ++i) {
        // A null entry is replaced with a blank item, so every view has an item to draw.
        if (!items_[i]) items_[i] = std::make_shared<TabBarItem>();
        auto v = std::make_shared<TabBarItemView>(this, i, items_[i]);
        views_.push_back(v);
        addSubview(v);
    }
    // A selection past the new list resets to 0: selected 4 with 3 new items becomes 0. An empty
    // list also leaves 0.
    if (selected_ >= items_.size()) selected_ = 0;
    setNeedsLayout();
}

void TabBar::setSelectedIndex(size_t index) {
    // Out-of-range indices and the current index are ignored without a redraw. tapped does not
    // call this, so a tap changes the selection only if onTap_ does.
    if (index >= items_.size() || index == selected_) return;
    selected_ = index;
    setNeedsDisplay();
}

// Returns null for an index past the item views.
View* TabBar::itemView(size_t index) const { return index < views_.size() ? views_[index].get() : nullptr; }

void TabBar::setBarTintColor(Color color) {
    barTint_ = color;
    setNeedsDisplay();
}

void TabBar::setBackgroundImage(std::shared_ptr<Image> image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

void TabBar::setShadowHidden(bool hidden) {
    shadowHidden_ = hidden;
    setNeedsDisplay();
}

void TabBar::setTintColor(Color color) {
    tint_ = color;
    setNeedsDisplay();
}

void TabBar::setUnselectedTintColor(Color color) {
    unselectedTint_ = color;
    setNeedsDisplay();
}

void TabBar::tapped(size_t index) {
    if (onTap_) {
        // keep holds the bar alive, and handler is a copy, so onTap_ may be replaced or the bar
        // released from inside the call.
        auto keep = shared_from_this();
        auto handler = onTap_;
        handler(index);
    }
}

void TabBar::layoutSubviews() {
    if (views_.empty()) return;
    // Equal widths: 320 points with 4 items gives 80 points per tab, each at full bar height.
    double w = bounds().width / double(views_.size());
    for (size_t i = 0; i < views_.size(); ++i) views_[i]->setFrame({w * double(i), 0, w, bounds().height});
}

void TabBar::draw(Painter& painter, const Rect& bounds) {
    if (backgroundImage_) painter.drawImage(*backgroundImage_, bounds);
    else painter.fillRect(bounds, barTint_);
    // Draws a half-point translucent black line along the top edge over the background unless the
    // shadow is hidden.
    if (!shadowHidden_) painter.fillRect({bounds.x, bounds.y, bounds.width, 0.5}, Color::black().withAlpha(0.3f));
}

} // namespace vk
