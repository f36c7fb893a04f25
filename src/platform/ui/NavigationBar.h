#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/ui/View.h"

namespace vk {

class Image;
class NavigationItem;
class ChromeButton;

// The bar at the top of a navigation controller: the top controller's
// title in the centre, its left items (or the back item) and its right
// items. It is 64 points high: the 20-point status bar strip and the
// 44-point bar, drawn in one background. A small item (the back arrow)
// takes touches over at least 44 x 44 points around what it draws.
class NavigationBar : public View {
public:
    // How every navigation bar looks; the app sets it once at start, and
    // bars that already exist follow.
    struct Appearance {
        Color backgroundColor = Color::white(0.97f);
        std::shared_ptr<Image> backgroundImage;  // stretched; wins over the colour
        bool shadowHidden = false;               // the hairline under the bar
        Color tintColor = Color::rgba(0, 0.478f, 1);
        Color titleColor = Color::black();
        Font titleFont = Font::bold(17);
    };
    static const Appearance& appearance();
    static void setAppearance(const Appearance& appearance);
    static void resetAppearance();

    static constexpr double kBarHeight = 44;
    static constexpr double kHeight = 64;

    NavigationBar();
    ~NavigationBar() override;

    // Shows an item; backTitle: the back item's title, nullopt for none (the
    // item's own left items or hidesBackButton also hide it).
    void setItem(std::shared_ptr<NavigationItem> item, std::optional<std::string> backTitle);
    NavigationItem* item() const { return item_.get(); }
    // Runs when the back item is tapped.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

    // The views the bar shows (for tests and the app's own lookups).
    View* backItemView() const;
    View* titleView() const;
    const std::vector<std::shared_ptr<View>>& leftItemViews() const { return leftViews_; }
    const std::vector<std::shared_ptr<View>>& rightItemViews() const { return rightViews_; }

    void layoutSubviews() override;
    void draw(Painter& painter, const Rect& bounds) override;

private:
    void rebuild();
    void applyAppearance();
    void detachHandlers();
    void growTouchTargets();
    std::shared_ptr<View> viewForItem(const std::shared_ptr<class BarButtonItem>& item);

    std::shared_ptr<NavigationItem> item_;
    std::optional<std::string> backTitle_;
    std::function<void()> backAction_;
    std::shared_ptr<ChromeButton> back_;
    std::shared_ptr<ChromeButton> title_;
    std::shared_ptr<View> customTitle_;
    std::vector<std::shared_ptr<View>> leftViews_, rightViews_;
    unsigned appearanceGeneration_ = 0;
};

} // namespace vk
