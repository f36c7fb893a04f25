/*
 * Gives each cell a content view resized to its bounds at every layout, and clears selection and
 * highlight before reuse.
 */
#include "platform/ui/CollectionViewCell.h"

namespace vk {

CollectionViewCell::CollectionViewCell(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)), contentView_(View::make()) {
    addSubview(contentView_);
}

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame), contentView_(View::make()) {
    addSubview(contentView_);
    // Sized at once, because layoutSubviews only runs at the next layout pass.
    contentView_->setFrame({0, 0, frame.width, frame.height});
}

void CollectionViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
    Rect b = bounds();
    contentView_->setFrame({0, 0, b.width, b.height});
}

} // namespace vk
