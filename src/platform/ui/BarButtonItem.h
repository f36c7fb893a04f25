#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vk {

class Image;
class View;

// One item of a navigation bar: a title, an image (drawn in the bar's tint
// colour), a custom view, or a fixed space (a negative width pulls the next
// item towards the bar's edge).
class BarButtonItem {
public:
    enum class Style { Plain, Bordered, Done };
    using Action = std::function<void()>;

    static std::shared_ptr<BarButtonItem> withTitle(std::string title, Style style = Style::Plain,
                                                    Action action = nullptr);
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<Image> image, Style style = Style::Plain,
                                                    Action action = nullptr);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> fixedSpace(double width);

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<View>& customView() const { return customView_; }
    bool isFixedSpace() const { return fixedSpace_; }
    double width() const { return width_; }
    void setWidth(double width);
    Style style() const { return style_; }

    void setAction(Action action) { action_ = std::move(action); }
    const Action& action() const { return action_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Runs the action (when enabled and set); the bar calls it on a tap.
    void trigger();

    // The bar that shows the item listens here to relay changes.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed();

    std::string title_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<View> customView_;
    bool fixedSpace_ = false;
    double width_ = 0;
    Style style_ = Style::Plain;
    Action action_;
    bool enabled_ = true;
    std::function<void()> changed_;
};

} // namespace vk
