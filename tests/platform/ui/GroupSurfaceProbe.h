#pragma once

#include <cairo.h>

#include "platform/ui/View.h"

namespace vk::test {

// A view that notes the size of the surface it is drawn into: inside a
// faded view, the group's own. `cr` is the context the test draws with,
// set before the drawing.
class GroupSurfaceProbe : public View {
public:
    GroupSurfaceProbe(const Rect& frame, cairo_t* const& cr) : View(frame), cr_(cr) {}
    void draw(Painter&, const Rect&) override {
        cairo_surface_t* target = cairo_get_group_target(cr_);
        width = cairo_image_surface_get_width(target);
        height = cairo_image_surface_get_height(target);
    }
    int width = -1, height = -1;

private:
    cairo_t* const& cr_;
};

} // namespace vk::test
