/*
 * Builds a download row whose frames come from the screen width: the icon at the left, the name
 * above the size and reward labels, and a button near the right edge. The size and reward labels
 * start with fixed texts, and setValueModel later rewrites only those two from an AppModel.
 */
#include "earn/DownloadAPPCell.h"

#include <cstdio>
#include <utility>

#include "model/AppModel.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "widgets/Theme.h"

namespace vk {

namespace {
// What the row shows for the app itself.
constexpr const char* kIconAsset = "vlk_icon";
constexpr const char* kAppName = "推荐应用";

std::string format(const char* pattern, double value) {
    // snprintf writes at most 400 bytes, ending with a terminator, so longer text is cut short.
    char text[400];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}
} // namespace

DownloadAPPCell::DownloadAPPCell(Style style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const double W = Screen::main().bounds().width;
    View& content = *contentView();

    iconView_ = View::make<ImageView>(Rect{15, 10, 50, 50});
    iconView_->setImage(Image::named(kIconAsset));
    content.addSubview(iconView_);

    // Text starts 10 points right of the icon: 15 + 50 + 10 = 75.
    const double textX = iconView_->frame().maxX() + 10;
    nameLabel_ = View::make<Label>(Rect{textX, 10, W - 80, 20});
    nameLabel_->setFont(Font::bold(15));
    nameLabel_->setText(kAppName);
    content.addSubview(nameLabel_);

    // The size label sits directly under the name (y 10 + 20 = 30) and is 80 wide.
    sizeLabel_ = View::make<Label>(Rect{textX, nameLabel_->frame().maxY(), 80, 40});
    sizeLabel_->setFont(Font::system(12));
    sizeLabel_->setTextColor(Color::gray());
    // Fixed text shown until setValueModel replaces it.
    sizeLabel_->setText("大小：10.8M");
    content.addSubview(sizeLabel_);

    // The reward label continues on the size label's line from its right edge, x 75 + 80 = 155.
    minuteLabel_ = View::make<Label>(Rect{sizeLabel_->frame().maxX(), sizeLabel_->frame().y, 100, 40});
    minuteLabel_->setFont(Font::system(12));
    minuteLabel_->setTextColor(Color::redColor());
    minuteLabel_->setText("赠送分钟数：0");
    content.addSubview(minuteLabel_);

    // x is the screen width less 70, so the 60-wide button ends 10 points from the right edge; on
    // a 375-wide screen it spans 305 to 365.
    downloadButton_ = View::make<Button>(Rect{W - 70, 20, 60, 30});
    downloadButton_->setBackgroundColor(Theme::primary());
    downloadButton_->setTitle("下载");
    downloadButton_->setTitleColor(Color::whiteColor());
    downloadButton_->setFont(Font::system(15));
    downloadButton_->setCornerRadius(5);
    downloadButton_->setClipsToBounds(true);
    content.addSubview(downloadButton_);
}

void DownloadAPPCell::setValueModel(const AppModel& model) {
    // One decimal place: a Size of 10.84 reads "大小：10.8M".
    sizeLabel_->setText(format("大小：%.1fM", model.Size));
    // The reward's digits come from Theme::amount.
    minuteLabel_->setText("赠送赏金：" + Theme::amount(model.Minute));
}

} // namespace vk
