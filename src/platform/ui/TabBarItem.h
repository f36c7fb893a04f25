#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/Color.h"

namespace vk {

class Image;

// One tab: a title under an image, with another image and title colour
// while the tab is selected. Images are drawn as they are (not tinted).
class TabBarItem {
public:
    enum class State { Normal, Selected };

    TabBarItem() = default;
    TabBarItem(std::string title, std::shared_ptr<Image> image, std::shared_ptr<Image> selectedImage)
        : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    // Falls back to image() when not set.
    const std::shared_ptr<Image>& selectedImage() const { return selectedImage_ ? selectedImage_ : image_; }
    void setSelectedImage(std::shared_ptr<Image> image);

    // The title colour for a state; unset states use the tab bar's colours.
    std::optional<Color> titleColor(State state) const {
        return state == State::Normal ? normalColor_ : selectedColor_;
    }
    void setTitleColor(Color color, State state);

private:
    std::string title_;
    std::shared_ptr<Image> image_, selectedImage_;
    std::optional<Color> normalColor_, selectedColor_;
};

} // namespace vk
