#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace vk {

class ImageView;
class TextField;

// A bordered input row: an icon at the left, a text field beside it. The
// screens set the icon, placeholder, keyboard and secure entry themselves.
class QVImageValueView : public View {
public:
    // The 1-point border of the input rows.
    static constexpr double kBorderWidth = 1;

    // Frame W x H, icon w x h: the icon at (10, (H - h) / 2), the field at
    // x 20 + w, full height, W - w wide.
    QVImageValueView(const Rect& frame, Size imgSize);
    // The same with the field 2 * startingPositionX narrower.
    QVImageValueView(const Rect& frame, Size imageSize, double startingPositionX);

    const std::shared_ptr<ImageView>& iconImgView() const { return iconImgView_; }
    const std::shared_ptr<TextField>& valueTextField() const { return valueTextField_; }
    Size imgSize() const { return imgSize_; }

private:
    std::shared_ptr<ImageView> iconImgView_;
    std::shared_ptr<TextField> valueTextField_;
    Size imgSize_;
};

} // namespace vk
