/*
 * Lays out the three subviews of a picker row in fixed frames derived from the screen width, once,
 * when the cell is constructed.
 */
#include "share/SelectPersonCell.h"

#include <utility>

#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace vk {

SelectPersonCell::SelectPersonCell(std::string reuseIdentifier)
    : TableViewCell(Style::Default, std::move(reuseIdentifier)) {
    const double W = Screen::main().bounds().width;
    View& content = *contentView();

    isSelectedBtn_ = View::make<Button>(Rect{10, 5, 40, 40});
    isSelectedBtn_->setImage(Image::named(kNotTickedImage), ControlState::Normal);
    isSelectedBtn_->setImage(Image::named(kTickedImage), ControlState::Selected);
    // With interaction off, taps on the box reach the row; the owner sets its Selected state.
    isSelectedBtn_->setUserInteractionEnabled(false);
    content.addSubview(isSelectedBtn_);

    // Starts 10 points right of the box, at x 60; on a 375-point screen it spans 60 to 215.
    nameLabel_ = View::make<Label>(Rect{isSelectedBtn_->frame().maxX() + 10, 0, W - 220, 50});
    nameLabel_->setFont(Font::system(16));
    nameLabel_->setTextColor(Color::black());
    content.addSubview(nameLabel_);

    // Right-aligned, 120 points wide, ending 20 points before the screen edge: 235 to 355 on a
    // 375-point screen.
    phoneNumberLabel_ = View::make<Label>(Rect{W - 20 - 120, 0, 120, 50});
    phoneNumberLabel_->setFont(Font::system(15));
    phoneNumberLabel_->setTextColor(Color::gray());
    phoneNumberLabel_->setAlignment(TextAlignment::Right);
    content.addSubview(phoneNumberLabel_);
}

} // namespace vk
