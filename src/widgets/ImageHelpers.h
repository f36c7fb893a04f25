#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/Color.h"
#include "platform/render/Geometry.h"

namespace vk {

class Image;
class ImageView;

// Simple images made by code, and image views loaded from an address or an
// asset name. Main thread.
struct ImageHelpers {
    // 1 x 1 point filled with the colour.
    static std::shared_ptr<Image> imageWithColor(Color color);
    // An image the size of `frame` (scale 1) in which the rectangle `frame`,
    // at its own origin, is filled with the colour (the rest is clear).
    // nullptr for an empty rectangle.
    static std::shared_ptr<Image> imageWithColor(Color color, const Rect& frame);

    // A copy of `image` of the same size in points, at the screen's scale,
    // clear wherever the image is clear and painted in `color` elsewhere with
    // the image's own transparency. The image itself when there is no colour.
    static std::shared_ptr<Image> changeImageColor(const std::shared_ptr<Image>& image, std::optional<Color> color);

    // Text beginning with "http" in any case: loaded from that address (the
    // placeholder shows until it arrives); any other text names an asset of
    // the app, shown at once.
    static void setImageWithURLStr(ImageView& view, const std::string& text,
                                   std::shared_ptr<Image> placeholder = nullptr);

    // The image under `key` when the key is not empty and it was made
    // before; otherwise `image` drawn into a bitmap of `size` (whole pixels)
    // clipped to a rounded rectangle of `radius`, remembered under the key
    // when the key is not empty. Images are kept in memory for the process.
    static std::shared_ptr<Image> createRoundedRectImage(const std::shared_ptr<Image>& image, Size size,
                                                         double radius, const std::string& key);
    // A red 24 x 24 dot, made once.
    static std::shared_ptr<Image> getRoundRedColorImg();
    // The image redrawn at the given pixel size; nullptr for an empty size.
    static std::shared_ptr<Image> transformWidth(const Image& image, int width, int height);

    // Forgets the images createRoundedRectImage keeps.
    static void clearRoundedImageCache();
};

} // namespace vk
