/*
 * Draws small bitmaps with cairo: solid fills, recoloured copies that use an image's alpha as a
 * mask, and rounded-corner copies that can be cached by key in a process-wide map. Each bitmap
 * starts in clearSurface, which rounds the size up to whole pixels and refuses sizes that are
 * non-finite, non-positive or over 16384 a side. Each ends in finish, which flushes the drawing
 * and wraps it as an Image with its scale. The red dot is one such cached rounded image.
 */
#include "common/ImageHelpers.h"

#include <cmath>
#include <map>

#include <cairo.h>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace vk {

namespace {

constexpr int kMaxSide = 16384;
constexpr double kDotSide = 24;
constexpr const char* kDotKey = "RoundRedColorImg2424";

std::map<std::string, std::shared_ptr<Image>>& roundedCache() {
    static std::map<std::string, std::shared_ptr<Image>> cache;
    return cache;
}

// A clear bitmap of whole pixels, or nullptr for a size out of range.
cairo_surface_t* clearSurface(double pixelWidth, double pixelHeight) {
    if (!std::isfinite(pixelWidth) || !std::isfinite(pixelHeight)) return nullptr;
    // The 1e-9 keeps a size off by rounding error from growing a pixel: 10.0000000001 stays 10,
    // while 10.4 becomes 11.
    const double w = std::ceil(pixelWidth - 1e-9), h = std::ceil(pixelHeight - 1e-9);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    // cairo hands back an error surface rather than null on failure, and that surface still has to
    // be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

std::shared_ptr<Image> finish(cairo_surface_t* surface, double scale) {
    // The flush makes pending drawing land in the pixel data before the Image reads it.
    cairo_surface_flush(surface);
    return Image::fromSurface(surface, scale);
}

} // namespace

std::shared_ptr<Image> ImageHelpers::imageWithColor(Color color) { return imageWithColor(color, Rect{0, 0, 1, 1}); }

std::shared_ptr<Image> ImageHelpers::imageWithColor(Color color, const Rect& frame) {
    cairo_surface_t* surface = clearSurface(frame.width, frame.height);
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface);
    Painter(cr).fillRect(frame, color);
    cairo_destroy(cr);
    return finish(surface, 1);
}

std::shared_ptr<Image> ImageHelpers::changeImageColor(const std::shared_ptr<Image>& image, std::optional<Color> color) {
    // With no image or no colour, the receiver itself comes back, not a copy; the same happens
    // when the size is out of range.
    if (!image || !color) return image;
    const double scale = Screen::main().scale();
    const Size size = image->size();
    cairo_surface_t* surface = clearSurface(size.width * scale, size.height * scale);
    if (!surface) return image;
    cairo_t* cr = cairo_create(surface);
    // Draw in points: the receiver's pixels land on the screen-scale bitmap.
    cairo_scale(cr, scale / image->scale(), scale / image->scale());
    cairo_set_source_rgba(cr, color->red, color->green, color->blue, color->alpha);
    // Pad the mask so that its edge pixels keep their own alpha when scaled.
    cairo_pattern_t* mask = cairo_pattern_create_for_surface(image->surface());
    cairo_pattern_set_extend(mask, CAIRO_EXTEND_PAD);
    // The colour is painted wherever the image has alpha, so the shape stays and only its colour
    // changes.
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_destroy(cr);
    return finish(surface, scale);
}

void ImageHelpers::setImageWithURLStr(ImageView& view, const std::string& text, std::shared_ptr<Image> placeholder) {
    view.setImageWithAddress(text, std::move(placeholder));
}

std::shared_ptr<Image> ImageHelpers::createRoundedRectImage(const std::shared_ptr<Image>& image, Size size,
                                                            double radius, const std::string& key) {
    auto& cache = roundedCache();
    // A cached key returns the earlier image whatever image, size or radius is passed now; an
    // empty key neither reads nor writes the cache.
    if (!key.empty()) {
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    if (!image) return nullptr;
    cairo_surface_t* surface = clearSurface(size.width, size.height);
    if (!surface) return nullptr;
    // The box uses the surface's rounded-up pixel size, so the clip and the drawing cover the
    // whole bitmap.
    const Rect box{0, 0, double(cairo_image_surface_get_width(surface)), double(cairo_image_surface_get_height(surface))};
    cairo_t* cr = cairo_create(surface);
    {
        Painter painter(cr);
        // A negative radius gives square corners.
        painter.clip(box, radius > 0 ? radius : 0);
        painter.drawImage(*image, box);
    }
    cairo_destroy(cr);
    auto rounded = finish(surface, 1);
    // A failed result is not cached, so the next call tries again.
    if (rounded && !key.empty()) cache[key] = rounded;
    return rounded;
}

std::shared_ptr<Image> ImageHelpers::getRoundRedColorImg() {
    auto red = Image::solid(Color::redColor(), {kDotSide, kDotSide});
    // A radius of half the 24-point side makes a circle; it is cached under the fixed key, so
    // later calls return the same image until clearRoundedImageCache runs.
    return createRoundedRectImage(red, {kDotSide, kDotSide}, kDotSide / 2, kDotKey);
}

std::shared_ptr<Image> ImageHelpers::transformWidth(const Image& image, int width, int height) {
    return image.scaledNearest(width, height);
}

void ImageHelpers::clearRoundedImageCache() { roundedCache().clear(); }

} // namespace vk
