#pragma once

#include <memory>

#include "platform/render/Color.h"
#include "platform/render/Geometry.h"

typedef struct _cairo cairo_t;

namespace vk {

class Image;
class TextLayout;

// Draws into a cairo context in points. Views paint through it.
class Painter {
public:
    explicit Painter(cairo_t* cr);

    void save();
    void restore();
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void clip(const Rect& rect, double cornerRadius = 0);
    // Current clip in this painter's coordinates (for culling).
    Rect clipBounds() const;

    void fillRect(const Rect& rect, Color color, double cornerRadius = 0);
    void strokeRect(const Rect& rect, Color color, double lineWidth, double cornerRadius = 0);
    void fillEllipse(const Rect& rect, Color color);
    void strokeEllipse(const Rect& rect, Color color, double lineWidth);
    void drawLine(Point from, Point to, Color color, double lineWidth);
    void drawImage(const Image& image, const Rect& dest, double alpha = 1);
    void drawText(const TextLayout& layout, Point origin, double alpha = 1);

    // Everything drawn between begin and end is composited with `alpha`.
    void beginGroup();
    void endGroup(double alpha);

    cairo_t* context() const { return cr_; }

private:
    cairo_t* cr_;
};

} // namespace vk
