#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/render/Color.h"
#include "platform/ui/View.h"

namespace vk {

class Image;
class TabBarItem;

// The row of tabs at the bottom of a tab bar controller: equal-width items,
// each an image above a title.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    TabBar();

    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(size_t index);

    // The bar's own look: a background colour or a stretched image.
    Color barTintColor() const { return barTint_; }
    void setBarTintColor(Color color);
    void setBackgroundImage(std::shared_ptr<Image> image);
    bool shadowHidden() const { return shadowHidden_; }
    void setShadowHidden(bool hidden);
    // Title colours of items that set none themselves.
    Color tintColor() const { return tint_; }
    void setTintColor(Color color);
    Color unselectedTintColor() const { return unselectedTint_; }
    void setUnselectedTintColor(Color color);

    // Every tap on an item, also on the selected one.
    void setTapHandler(std::function<void(size_t)> handler) { onTap_ = std::move(handler); }
    View* itemView(size_t index) const;

    void layoutSubviews() override;
    void draw(Painter& painter, const Rect& bounds) override;

private:
    friend class TabBarItemView;
    void tapped(size_t index);

    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<View>> views_;
    size_t selected_ = 0;
    Color barTint_ = Color::white(0.97f);
    std::shared_ptr<Image> backgroundImage_;
    bool shadowHidden_ = false;
    Color tint_ = Color::rgba(0, 0.478f, 1);
    Color unselectedTint_ = Color::gray();
    std::function<void(size_t)> onTap_;
};

} // namespace vk
