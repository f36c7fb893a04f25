#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace vk {

class ImageView;
class Label;

// One row of a table. Put custom content into contentView(); the standard
// styles lay out textLabel, detailTextLabel and imageView:
//  - Default: image, then the text;
//  - Value1: the text on the left, the detail on the right in grey;
//  - Subtitle: the text with the smaller detail below it.
// Touches on a cell pass up to its table, which selects the row on a tap.
class TableViewCell : public View {
public:
    enum class Style { Default, Value1, Subtitle };
    enum class Accessory { None, DisclosureIndicator };
    enum class SelectionStyle { None, Default };

    // Width of the delete button a left swipe reveals.
    static constexpr double deleteButtonWidth = 74;

    explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;

    Style style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    // Not shown in the Default style.
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    // Shown when it has an image.
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    Accessory accessoryType() const { return accessory_; }
    void setAccessoryType(Accessory accessory);

    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);
    // The colour behind the content while the row is selected or highlighted.
    Color selectedBackgroundColor() const { return selectedColor_; }
    void setSelectedBackgroundColor(Color color);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted, bool animated = false);

    // The line under the row: its distance from the left and right edges.
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets inset);

    // The table calls this before it hands the cell out again: selection,
    // highlight and a revealed delete button are reset. Subclasses that
    // override it call it.
    virtual void prepareForReuse();

    void layoutSubviews() override;

    // ---- used by the table -------------------------------------------------
    // How far the content is pushed left to reveal the delete button (<= 0).
    double swipeOffset() const { return swipeOffset_; }
    void setSwipeOffset(double offset, bool animated);
    // The delete button's area in the cell's coordinates (empty when hidden).
    Rect deleteButtonFrame() const;
    void setDeleteButtonTitle(const std::string& title);
    std::string deleteButtonTitle() const;
    // Separator look (the table's style and colour); hidden for `visible` false.
    void setSeparator(bool visible, Color color, bool fullWidth);

private:
    void layoutSwipe();
    void updateSelectionLook(bool animated);
    double accessoryWidth() const;

    Style style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> selectedBackground_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> separator_;
    std::shared_ptr<View> deleteButton_;
    std::shared_ptr<Label> deleteLabel_;
    Accessory accessory_ = Accessory::None;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    Color selectedColor_ = Color::white(0.85f);
    bool selected_ = false;
    bool highlighted_ = false;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    bool separatorFullWidth_ = false;
    double swipeOffset_ = 0;
};

} // namespace vk
