/*
 * Builds the input row once, in the constructor: a white bordered ground, the icon centred
 * vertically at the left, then a white text field that shows its clear button only while editing.
 * Nothing is laid out again later.
 */
#include "widgets/QVImageValueView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "widgets/Theme.h"

namespace vk {

namespace {
constexpr double kIconX = 10;
constexpr double kIconGap = 10;
} // namespace

QVImageValueView::QVImageValueView(const Rect& frame, Size imgSize) : QVImageValueView(frame, imgSize, 0) {}

QVImageValueView::QVImageValueView(const Rect& frame, Size imageSize, double startingPositionX)
    : View(frame), imgSize_(imageSize) {
    setBackgroundColor(Color::whiteColor());
    setBorder(kBorderWidth, Theme::fieldBorder());
    const double width = frame.width, height = frame.height;

    iconImgView_ = View::make<ImageView>(
        Rect{kIconX, (height - imageSize.height) / 2, imageSize.width, imageSize.height});
    addSubview(iconImgView_);

    const double fieldX = kIconX + imageSize.width + kIconGap;
    // Example: frame 300 x 44, icon 20 x 20, startingPositionX 0: icon at (10, 12), field at x 40,
    // 280 wide.
    valueTextField_ = View::make<TextField>(Rect{fieldX, 0, width - imageSize.width - 2 * startingPositionX, height});
    valueTextField_->setBackgroundColor(Color::whiteColor());
    valueTextField_->setClearButtonMode(TextField::ViewMode::WhileEditing);
    addSubview(valueTextField_);
}

} // namespace vk
