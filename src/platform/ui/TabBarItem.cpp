#include "platform/ui/TabBarItem.h"

#include "platform/render/Image.h"
#include "platform/ui/View.h"

namespace vk {

// Tab items are drawn from these values at each frame, so a change only
// needs a redraw.
void TabBarItem::setTitle(std::string title) {
    title_ = std::move(title);
    View::markNeedsDisplay();
}

void TabBarItem::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    View::markNeedsDisplay();
}

void TabBarItem::setSelectedImage(std::shared_ptr<Image> image) {
    selectedImage_ = std::move(image);
    View::markNeedsDisplay();
}

void TabBarItem::setTitleColor(Color color, State state) {
    (state == State::Normal ? normalColor_ : selectedColor_) = color;
    View::markNeedsDisplay();
}

} // namespace vk
