#pragma once

#include <string>

#include "platform/ui/TextView.h"

namespace vk {

// A text view that shows a placeholder text, in its own colour, while its
// text is empty.
class PlaceholderTextView : public TextView {
public:
    using TextView::TextView;

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(Color color);

    bool isShowingPlaceholder() const { return text().empty() && !placeholder_.empty(); }

    void draw(Painter& painter, const Rect& bounds) override;
    // The placeholder while the text is empty.
    std::string displayedText() const override;

private:
    std::string placeholder_;
    Color placeholderColor_ = Color::white(0.7f);
};

} // namespace vk
