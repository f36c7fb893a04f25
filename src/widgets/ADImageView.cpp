/*
 * Both constructors make the picture scale to fill the frame.
 */
#include "widgets/ADImageView.h"

namespace vk {

ADImageView::ADImageView() { setContentMode(ContentMode::ScaleToFill); }

ADImageView::ADImageView(const Rect& frame) : ImageView(frame) { setContentMode(ContentMode::ScaleToFill); }

} // namespace vk
