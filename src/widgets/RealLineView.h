#pragma once

#include "platform/ui/View.h"

namespace vk {

// One straight line of a colour from the top-left corner: along the top edge
// when the view is at least as wide as it is high (as thick as the view is
// high), else down the left edge (as thick as the view is wide). The stroke
// is centred on the edge, so the visible line is half the view's thickness.
class RealLineView : public View {
public:
    RealLineView(const Rect& frame, Color lineColor);

    Color lineColor() const { return lineColor_; }
    void setLineColor(Color color);

    void draw(Painter& painter, const Rect& bounds) override;

private:
    Color lineColor_;
};

} // namespace vk
