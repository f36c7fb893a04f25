#pragma once

#include <memory>
#include <vector>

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
    // The rect from `top` at its top edge to `bottom` at its bottom edge.
    void fillVerticalGradient(const Rect& rect, Color top, Color bottom);
    void strokeEllipse(const Rect& rect, Color color, double lineWidth);
    void drawLine(Point from, Point to, Color color, double lineWidth);
    void drawImage(const Image& image, const Rect& dest, double alpha = 1);
    // `color` wherever `mask` covers, with the mask's alpha: the mask at the
    // origin, one unit per pixel of it, its edges padded.
    void fillThroughMask(const Image& mask, Color color);
    void drawText(const TextLayout& layout, Point origin, double alpha = 1);

    // Everything drawn between begin and end is composited with `alpha`.
    // Saves left open inside the group are closed by endGroup.
    void beginGroup();
    void endGroup(double alpha);

    cairo_t* context() const { return cr_; }

    // Fences a piece of drawing that the caller does not control (a view's
    // draw()): inside, restore() cannot undo saves made before the fence,
    // and closeFence() undoes the saves left open inside it. Returns what
    // closeFence() takes back.
    int openFence();
    void closeFence(int token);

private:
    cairo_t* cr_;
    std::vector<bool> open_;  // open saves (false) and groups (true), innermost last
    int floor_ = 0;           // entries below this belong to an outer fence
};

} // namespace vk
