#pragma once

#include <optional>

#include "platform/ui/View.h"
#include "widgets/Theme.h"

namespace vk {

// A separator line. A view at least as wide as high is filled along its
// whole height; a narrower (vertical) one shows a hairline at its left edge,
// half its width wide.
class LineView : public View {
public:

    LineView() = default;
    // No colour means the default colour.
    explicit LineView(const Rect& frame, std::optional<Color> color = std::nullopt);

    std::optional<Color> lineColor() const { return lineColor_; }
    void setLineColor(std::optional<Color> color);
    // The colour the line is drawn in.
    Color effectiveColor() const { return lineColor_.value_or(Theme::separator()); }

    void draw(Painter& painter, const Rect& bounds) override;

private:
    std::optional<Color> lineColor_;
};

} // namespace vk
