/*
 * Makes small images in code: colour fills, recoloured copies that follow an image's transparency,
 * and rounded-corner copies kept by key in a map that lasts for the whole process. It also hands
 * address or asset loading to an ImageView. getRoundRedColorImg goes through
 * createRoundedRectImage under a fixed key, so later calls return the object drawn the first time
 * until clearRoundedImageCache empties the map.
 */
#include "widgets/ImageHelpers.h"

#include <cmath>
#include <map>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace vk {

namespace {

constexpr double kDotSide = 24;
constexpr const char* kDotKey = "RoundRedColorImg2424";

// A function-local static, made on first use and shared by every caller.
std::map<std::string, std::shared_ptr<Image>>& roundedCache() {
    static std::map<std::string, std::shared_ptr<Image>> cache;
    return cache;
}

} // namespace

std::shared_ptr<Image> ImageHelpers::imageWithColor(Color color) { return imageWithColor(color, Rect{0, 0, 1, 1}); }

std::shared_ptr<Image> ImageHelpers::imageWithColor(Color color, const Rect& frame) {
    // The bitmap takes only the frame's size, but the fill uses its origin too: frame (5, 5, 10,
    // 10) gives a 10 x 10 image with only its lower-right 5 x 5 filled.
    return Image::drawn(frame.width, frame.height, 1, [&](Painter& painter) { painter.fillRect(frame, color); });
}

std::shared_ptr<Image> ImageHelpers::changeImageColor(const std::shared_ptr<Image>& image, std::optional<Color> color) {
    if (!image || !color) return image;
    const double scale = Screen::main().scale();
    const Size size = image->size();
    // The bitmap is sized in pixels: a 20 x 10 point image on a scale-2 screen gives 40 x 20
    // pixels at scale 2.
    auto changed = Image::drawn(size.width * scale, size.height * scale, scale, [&](Painter& painter) {
        // Draw in points: the receiver's pixels land on the screen-scale bitmap.
        painter.scale(scale / image->scale(), scale / image->scale());
        painter.fillThroughMask(*image, *color);
    });
    // When drawing yields nothing, the caller gets the unchanged image.
    return changed ? changed : image;
}

void ImageHelpers::setImageWithURLStr(ImageView& view, const std::string& text, std::shared_ptr<Image> placeholder) {
    view.setImageWithAddress(text, std::move(placeholder));
}

std::shared_ptr<Image> ImageHelpers::createRoundedRectImage(const std::shared_ptr<Image>& image, Size size,
                                                            double radius, const std::string& key) {
    auto& cache = roundedCache();
    // An empty key skips both the lookup and the store, so each such call draws again.
    if (!key.empty()) {
        // A hit returns before the null check, so a cached image comes back even for a null input.
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    if (!image) return nullptr;
    auto rounded = Image::drawn(size.width, size.height, 1, [&](Painter& painter) {
        const Rect box = painter.clipBounds();
        // A negative radius is treated as 0, giving square corners.
        painter.clip(box, radius > 0 ? radius : 0);
        painter.drawImage(*image, box);
    });
    if (rounded && !key.empty()) cache[key] = rounded;
    return rounded;
}

std::shared_ptr<Image> ImageHelpers::getRoundRedColorImg() {
    auto red = Image::solid(Color::redColor(), {kDotSide, kDotSide});
    // A radius of half the side turns the square into a circle.
    return createRoundedRectImage(red, {kDotSide, kDotSide}, kDotSide / 2, kDotKey);
}

std::shared_ptr<Image> ImageHelpers::transformWidth(const Image& image, int width, int height) {
    return image.scaledNearest(width, height);
}

void ImageHelpers::clearRoundedImageCache() { roundedCache().clear(); }

} // namespace vk
