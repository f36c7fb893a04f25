#pragma once

#include <string>

#include "platform/ui/Label.h"

namespace vk {

// A label whose text is simple markup (see RichTextMarkup.h): font sizes,
// colours and bold parts inside one text. Any number of lines by default.
class RichTextLabel : public Label {
public:
    RichTextLabel();
    explicit RichTextLabel(const Rect& frame);

    // The markup; text() and displayedText() give the text without tags.
    void setText(const std::string& markup) override;
    const std::string& markup() const { return markup_; }

    // The size the text needs at the label's width (or `width` when given).
    Size optimumSize(double width = 0) const;

protected:
    AttributedString content() const override;

private:
    std::string markup_;
    mutable std::string cachedMarkup_;
    mutable Font cachedFont_;
    mutable AttributedString cached_;
    mutable bool cacheValid_ = false;
};

} // namespace vk
