#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace vk {

class Button;
class ImageView;
class Label;
struct AppModel;

// A row that offers an app to download: its icon and name, its size and the
// reward for installing it, and a "下载" button at the right.
class DownloadAPPCell : public TableViewCell {
public:
    static constexpr double kRowHeight = 70;

    DownloadAPPCell(Style style, std::string reuseIdentifier);

    // The size reads "大小：%.1fM" and the reward "赠送赏金：%.2f"; the icon and
    // the name stay the row's own.
    void setValueModel(const AppModel& model);

    ImageView& iconView() const { return *iconView_; }
    Label& nameLabel() const { return *nameLabel_; }
    Label& sizeLabel() const { return *sizeLabel_; }
    Label& minuteLabel() const { return *minuteLabel_; }
    Button& downloadButton() const { return *downloadButton_; }

private:
    std::shared_ptr<ImageView> iconView_;
    std::shared_ptr<Label> nameLabel_;
    std::shared_ptr<Label> sizeLabel_;
    std::shared_ptr<Label> minuteLabel_;
    std::shared_ptr<Button> downloadButton_;
};

} // namespace vk
