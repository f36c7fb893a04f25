#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace vk {

// One item of a collection view. Put the content into contentView(); touches
// on it pass up to the collection, which selects the item on a tap.
class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(std::string reuseIdentifier = {});
    explicit CollectionViewCell(const Rect& frame);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    // Called before the collection hands the cell out again (selection and
    // highlight are cleared). Subclasses that override it call it.
    virtual void prepareForReuse();

    void layoutSubviews() override;

private:
    friend class CollectionView;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

} // namespace vk
