#pragma once

#include "platform/ui/View.h"

namespace vk {

// A wash from one colour at the top edge to another at the bottom edge,
// drawn at the view's size: a full-screen backdrop without a picture to
// decode.
class GradientView : public View {
public:
    GradientView(const Rect& frame, Color top, Color bottom);

    Color topColor() const { return top_; }
    Color bottomColor() const { return bottom_; }

    void draw(Painter& painter, const Rect& bounds) override;

private:
    Color top_;
    Color bottom_;
};

} // namespace vk
