#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/Color.h"
#include "platform/render/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vk {

class Painter;

// A bitmap image: premultiplied ARGB pixels with a scale (pixels per point).
// Immutable once made.
class Image {
public:
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // PNG or JPEG bytes; nullptr when they do not decode, and, by the size
    // their header gives, for pictures of more than 4 x the screen's pixels
    // (or above 16384 pixels a side). A picture of more pixels than the
    // screen has is decoded down to the screen's pixel count: the same size
    // in points at fewer pixels per point. Safe on any thread.
    static std::shared_ptr<Image> decode(const std::string& bytes, double scale = 1);
    // The screen's pixels, which bound what decode() makes (the device sets
    // it from its profile). Any thread.
    static void setScreenPixels(long long pixels);
    // An image asset of the app by name (AssetCatalog); nullptr when there is
    // no such asset.
    static std::shared_ptr<Image> named(const std::string& name);
    // size in points (pixels rounded up), filled with the colour; nullptr for
    // an empty size.
    static std::shared_ptr<Image> solid(Color color, Size size, double scale = 1);
    // Adopts a cairo ARGB32 image surface (takes one reference); nullptr, and
    // the reference dropped, for anything else or an empty surface.
    static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale);
    // A clear picture of `pixelWidth` x `pixelHeight` pixels (each rounded
    // up) at `scale`, drawn by `paint` in pixels; nullptr for a size out of
    // range (empty, or above 16384 pixels a side).
    static std::shared_ptr<Image> drawn(double pixelWidth, double pixelHeight, double scale,
                                        const std::function<void(Painter&)>& paint);

    Size size() const;  // points
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;

    // The pixel at (x, y) in pixels, unpremultiplied; clear outside.
    Color pixel(int x, int y) const;
    std::string pngData() const;
    bool writePng(const std::string& path) const;

    // A copy drawn in `color` wherever this image covers, with its own alpha.
    std::shared_ptr<Image> tinted(Color color) const;
    // This image redrawn at a pixel size without interpolation (same scale);
    // nullptr for an empty size.
    std::shared_ptr<Image> scaledNearest(int pixelWidth, int pixelHeight) const;

    cairo_surface_t* surface() const { return surface_; }

private:
    Image(cairo_surface_t* surface, double scale);
    cairo_surface_t* surface_;
    double scale_;
};

} // namespace vk
