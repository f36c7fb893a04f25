/*
 * setPad stores the gap and asks for a new layout, which stacks the image over the title.
 */
#include "widgets/UIButtonVertical.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace vk {

void UIButtonVertical::setPad(double pad) {
    pad_ = pad;
    setNeedsLayout();
}

void UIButtonVertical::layoutSubviews() {
    // The base layout sizes the image and title first; an image 30 high with pad 5 puts the title
    // at y 35.
    Button::layoutSubviews();
    const double width = bounds().width;
    const Rect image = imageView()->frame();
    imageView()->setCenter({width / 2, image.height / 2});
    const Rect title = titleLabel()->frame();
    titleLabel()->setFrame({0, image.height + pad_, width, title.height});
    titleLabel()->setAlignment(TextAlignment::Center);
}

} // namespace vk
