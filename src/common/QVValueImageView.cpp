/*
 * Lays out a bordered white row with a text field and a square icon button at its right edge. A
 * tap on the button, or a call to iconBtnClicked, runs the block given at construction; the block
 * is kept in a shared pointer that the button reads weakly.
 */
#include "common/QVValueImageView.h"

#include "common/QVImageValueView.h"
#include "platform/render/AssetCatalog.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

namespace vk {

namespace {
constexpr double kFieldX = 15;
constexpr double kFieldWidthLess = 75;
constexpr double kButtonRightGap = 15;
} // namespace

QVValueImageView::QVValueImageView(const Rect& frame, const std::string& iconName, Block callBack)
    : View(frame), callBack_(std::make_shared<const Block>(std::move(callBack))) {
    setBackgroundColor(Color::whiteColor());
    setBorder(QVImageValueView::kBorderWidth, QVImageValueView::kBorderColor);
    const double width = frame.width, height = frame.height;

    // The field starts 15 in and is 75 narrower than the row: a 320-wide row gives a 245-wide
    // field ending at 260.
    textField_ = View::make<TextField>(Rect{kFieldX, 0, width - kFieldWidthLess, height});
    addSubview(textField_);

    // The button is square, its side the row's height, 15 from the right: a 320 x 44 row puts it
    // at x 261.
    iconBtn_ = View::make<Button>(Rect{width - kButtonRightGap - height, 0, height, height});
    if (!iconName.empty()) iconBtn_->setImage(AssetCatalog::shared().image(iconName), ControlState::Normal);
    // Weak: the block may hold the screen that owns this view, and the view
    // cannot use its scope before it is made.
    iconBtn_->addAction(ControlEvent::TouchUpInside, [weak = std::weak_ptr<const Block>(callBack_)](Control&) {
        auto block = weak.lock();
        if (block && *block) (*block)();
    });
    addSubview(iconBtn_);
}

void QVValueImageView::iconBtnClicked() {
    auto block = callBack_;
    // The constructor always makes the shared pointer, so only an empty block needs checking.
    if (*block) (*block)();
}

} // namespace vk
