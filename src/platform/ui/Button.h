#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/AttributedString.h"
#include "platform/ui/Control.h"

namespace vk {

class Image;
class ImageView;
class Label;

// A control with a title and an image side by side, centred in the content
// area, over an optional background image. Titles, title colours,
// attributed titles, images and background images are kept per state; a
// state without its own value shows the Normal one (a selected button that
// is highlighted shows its Highlighted value, else its Selected one).
class Button : public Control {
public:
    enum class ContentAlignment { Center, Left, Right };

    Button();
    explicit Button(const Rect& frame);

    void setTitle(const std::string& title, ControlState state = ControlState::Normal);
    void setTitleColor(Color color, ControlState state = ControlState::Normal);
    // An attributed title wins over the plain title of the same resolution.
    // An empty one clears the state's attributed title.
    void setAttributedTitle(const AttributedString& title, ControlState state = ControlState::Normal);
    void setImage(std::shared_ptr<Image> image, ControlState state = ControlState::Normal);
    void setBackgroundImage(std::shared_ptr<Image> image, ControlState state = ControlState::Normal);

    // Values as set for exactly that state (nullopt / nullptr when unset).
    std::optional<std::string> titleFor(ControlState state) const;
    std::shared_ptr<Image> imageFor(ControlState state) const;

    // Values for the current state, with the fallback to Normal.
    std::string currentTitle() const;
    Color currentTitleColor() const;
    AttributedString currentAttributedTitle() const;
    std::shared_ptr<Image> currentImage() const;
    std::shared_ptr<Image> currentBackgroundImage() const;

    Font font() const;
    void setFont(const Font& font);

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    ContentAlignment contentHorizontalAlignment() const { return alignment_; }
    void setContentHorizontalAlignment(ContentAlignment alignment);

    // The subviews that show the title and the image; subclasses may move
    // them in layoutSubviews after calling Button::layoutSubviews.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    // The one action block of the button, run on TouchUpInside after the
    // actions added with addAction. Setting another replaces it; nullptr
    // removes it. The platform's own controls and ButtonHelpers keep their
    // block here; screens wire buttons with addAction.
    void setAction(std::function<void()> action);
    // Runs the action block, if there is one.
    void runAction();

    void sendActions(ControlEvent events) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter, const Rect& bounds) override;
    std::string displayedText() const override;

protected:
    void stateDidChange() override;

private:
    template <class T>
    using PerState = std::array<std::optional<T>, 4>;
    template <class T>
    std::optional<T> resolve(const PerState<T>& values) const;
    void refresh();
    Size titleSize() const;

    PerState<std::string> titles_;
    PerState<Color> titleColors_;
    PerState<AttributedString> attributedTitles_;
    PerState<std::shared_ptr<Image>> images_;
    PerState<std::shared_ptr<Image>> backgrounds_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    ContentAlignment alignment_ = ContentAlignment::Center;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::function<void()> block_;
};

} // namespace vk
