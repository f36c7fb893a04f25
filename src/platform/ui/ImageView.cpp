/*
 * Shows one image under a content mode and loads images by address. A non-http address names an
 * app image, which is set at once. An http address shows the placeholder and asks the replaceable
 * remote loader. The loader's answer is applied only if no later setImage or address request has
 * come since, which is tracked by a counter that each setImage bumps.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cctype>

#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/render/Painter.h"

namespace vk {

namespace {

// The app's image loader; a picture it holds in memory shows at once.
void loadThroughImageLoader(const std::string& address, std::function<void(std::shared_ptr<Image>)> done) {
    if (auto cached = ImageLoader::shared().cachedImage(address)) {
        done(std::move(cached));
        return;
    }
    ImageLoader::shared().load(address, std::move(done));
}

ImageView::RemoteLoader& remoteLoader() {
    // One loader is shared by all image views and created on first use; setRemoteLoader swaps it.
    static ImageView::RemoteLoader loader = loadThroughImageLoader;
    return loader;
}

bool isRemoteAddress(const std::string& address) {
    if (address.size() < 4) return false;
    static const char http[] = "http";
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != http[i]) return false;
    return true;
}

} // namespace

ImageView::ImageView() { setUserInteractionEnabled(false); }
ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }
ImageView::ImageView(std::shared_ptr<Image> image) : image_(std::move(image)) {
    setUserInteractionEnabled(false);
    if (image_) {
        Size s = image_->size();
        setFrame({0, 0, s.width, s.height});
    }
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    ++request_;
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    setNeedsDisplay();
}

ImageView::RemoteLoader ImageView::setRemoteLoader(RemoteLoader loader) {
    auto old = std::move(remoteLoader());
    remoteLoader() = loader ? std::move(loader) : RemoteLoader(loadThroughImageLoader);
    return old;
}

void ImageView::setImageWithAddress(const std::string& address, std::shared_ptr<Image> placeholder) {
    if (!isRemoteAddress(address)) {
        setImage(Image::named(address));
        return;
    }
    setImage(std::move(placeholder));
    auto loader = remoteLoader();
    // Read after setImage bumped the counter, so a cached picture delivered synchronously inside
    // the loader call still matches.
    unsigned long request = request_;
    std::weak_ptr<View> weak = weak_from_this();
    loader(address, [weak, request](std::shared_ptr<Image> image) {
        auto self = std::static_pointer_cast<ImageView>(weak.lock());
        // A stale answer, a destroyed view or a null image leaves the current picture, such as the
        // placeholder.
        if (!self || self->request_ != request || !image) return;
        // Assigned directly so the counter stays as it is.
        self->image_ = std::move(image);
        self->setNeedsDisplay();
    });
}

Rect ImageView::imageRect(const Rect& bounds) const {
    if (!image_) return {};
    Size s = image_->size();
    if (s.width <= 0 || s.height <= 0) return {};
    switch (mode_) {
    case ContentMode::ScaleToFill: return bounds;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        // With a 200x100 image in 100x100 bounds, sx is 0.5 and sy is 1. AspectFit scales by 0.5
        // to 100x50 at y 25, and AspectFill scales by 1 to 200x100 at x -50.
        double sx = bounds.width / s.width, sy = bounds.height / s.height;
        double f = mode_ == ContentMode::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
        double w = s.width * f, h = s.height * f;
        return {bounds.x + (bounds.width - w) / 2, bounds.y + (bounds.height - h) / 2, w, h};
    }
    case ContentMode::Center:
        return {bounds.x + (bounds.width - s.width) / 2, bounds.y + (bounds.height - s.height) / 2, s.width,
                s.height};
    }
    return bounds;
}

Size ImageView::sizeThatFits(Size size) const {
    (void)size;
    return image_ ? image_->size() : Size{};
}

void ImageView::draw(Painter& painter, const Rect& bounds) {
    if (!image_) return;
    Rect dest = imageRect(bounds);
    if (dest.isEmpty()) return;
    // Clipping is set up only when the image spills past the bounds, as AspectFill and Center can.
    bool overflows = dest.x < bounds.x || dest.y < bounds.y || dest.maxX() > bounds.maxX() ||
                     dest.maxY() > bounds.maxY();
    if (overflows && clipsToBounds()) {
        painter.save();
        painter.clip(bounds);
        painter.drawImage(*image_, dest);
        painter.restore();
    } else {
        painter.drawImage(*image_, dest);
    }
}

} // namespace vk
